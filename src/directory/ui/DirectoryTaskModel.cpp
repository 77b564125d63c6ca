/*
 * Keeps a copy of the task list's rows for the table view and brings it up to date by the list's
 * version number. refresh() compares the copy with a fresh snapshot. It reports rows gone from the
 * end, rows appended and rows changed as at most one removal, one insertion and one dataChanged.
 * taskRemoved() reports one removal before it refreshes. data() and headerData() answer the
 * display role only.
 */
#include "directory/ui/DirectoryTaskModel.h"

#include "directory/DirectoryTaskList.h"

namespace qorvane {

DirectoryTaskModel::DirectoryTaskModel(DirectoryTaskList& tasks, QObject* parent)
    : QAbstractTableModel(parent)
    , m_tasks(tasks)
{
    // m_version starts at all ones, so this first call loads the rows unless the list's version
    // has that very value.
    refresh();
}

void DirectoryTaskModel::refresh()
{
    const std::uint64_t version = m_tasks.version();
    // An unchanged version means nothing is copied or signalled.
    if (version == m_version)
        return;
    m_version = version;
    std::vector<DirectoryTask> rows = m_tasks.rows();
    const auto shown = static_cast<int>(m_rows.size());
    const auto now = static_cast<int>(rows.size());
    // Rows gone from the end are removed before the comparison: 5 shown and 3 now removes rows 3
    // to 4.
    if (now < shown) {
        beginRemoveRows({}, now, shown - 1);
        m_rows.resize(rows.size());
        endRemoveRows();
    }
    int first = -1;
    int last = -1;
    // Only rows both copies have are compared. first and last span every changed row, so unchanged
    // rows between them are redrawn too.
    for (int r = 0; r < std::min(shown, now); ++r) {
        if (m_rows[static_cast<std::size_t>(r)] != rows[static_cast<std::size_t>(r)]) {
            first = first < 0 ? r : first;
            last = r;
        }
    }
    // Appended rows come in as one insertion: 3 shown and 5 now inserts rows 3 to 4.
    if (now > shown) {
        beginInsertRows({}, shown, now - 1);
        m_rows = std::move(rows);
        endInsertRows();
    } else {
        m_rows = std::move(rows);
    }
    if (first >= 0)
        emit dataChanged(index(first, 0), index(last, columnCount() - 1));
}

void DirectoryTaskModel::taskRemoved(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // The row is dropped before refresh() takes the list's new rows, so the rows below it line up
    // again and are not reported as changed.
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    refresh();
}

const DirectoryTask* DirectoryTaskModel::task(int row) const
{
    return row >= 0 && row < rowCount() ? &m_rows[static_cast<std::size_t>(row)] : nullptr;
}

int DirectoryTaskModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int DirectoryTaskModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(DirectoryTask::kColumnTitles.size());
}

QVariant DirectoryTaskModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount() ||
        index.column() >= columnCount())
        return {};
    return QString::fromStdString(
        m_rows[static_cast<std::size_t>(index.row())].cell(index.column()));
}

QVariant DirectoryTaskModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= columnCount())
        return {};
    return QString::fromUtf8(DirectoryTask::kColumnTitles[static_cast<std::size_t>(section)]);
}

} // namespace qorvane
