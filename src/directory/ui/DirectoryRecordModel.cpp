/*
 * Mirrors one slot's DirectoryRecords into copies held in m_rows, which the views read while the
 * parsers keep appending to the source. refresh compares the source's generation with the last one
 * seen: a change resets the model and drops the copies. It then fetches rows [shown, size) and
 * appends them in one insertion. Column 0 is the 1-based row number, and the other columns are the
 * record's fields, titled by kFieldTitles.
 */
#include "directory/ui/DirectoryRecordModel.h"

#include "directory/DirectoryRecords.h"

namespace qorvane {

DirectoryRecordModel::DirectoryRecordModel(const DirectoryRecords& records, QObject* parent)
    : QAbstractTableModel(parent)
    , m_records(records)
    , m_generation(records.generation())
{
    // The stored generation already matches, so this first refresh only loads the rows already
    // present.
    refresh();
}

void DirectoryRecordModel::refresh()
{
    const std::uint64_t generation = m_records.generation();
    if (generation != m_generation) {
        beginResetModel();
        m_rows.clear();
        // Releases the storage of a large cleared list instead of keeping its capacity.
        m_rows.shrink_to_fit();
        m_generation = generation;
        endResetModel();
    }
    const std::size_t shown = m_rows.size();
    std::vector<CompanyRecord> arrived = m_records.rows(shown, m_records.size());
    // Emptied meanwhile: the next tick resets.
    if (arrived.empty() || m_records.generation() != m_generation)
        return;
    // For example, with 5 rows shown and 3 arrived, rows 5 to 7 are inserted.
    beginInsertRows({}, static_cast<int>(shown), static_cast<int>(shown + arrived.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(arrived.begin()),
                  std::make_move_iterator(arrived.end()));
    endInsertRows();
}

int DirectoryRecordModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int DirectoryRecordModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(1 + CompanyRecord::kFieldCount);
}

QVariant DirectoryRecordModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount() ||
        index.column() >= columnCount())
        return {};
    if (index.column() == 0)
        return QString::number(index.row() + 1);
    const CompanyRecord& record = m_rows[static_cast<std::size_t>(index.row())];
    // Column c shows field c − 1, so column 1 is field 0.
    return QString::fromStdString(*record.fields()[static_cast<std::size_t>(index.column() - 1)]);
}

QVariant DirectoryRecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= columnCount())
        return {};
    if (section == 0)
        return QStringLiteral("序号");
    return QString::fromUtf8(CompanyRecord::kFieldTitles[static_cast<std::size_t>(section - 1)]);
}

} // namespace qorvane
