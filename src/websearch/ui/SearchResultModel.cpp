/*
 * A model that shows the first `m_shown` entries of a shared SearchResults. rowCount reports
 * `m_shown`, not the results' size, so entries that workers append stay hidden until `refresh`
 * announces them in one insertion. When the results shrink, `reload` resets the model instead.
 */
#include "websearch/ui/SearchResultModel.h"

#include <algorithm>
#include <climits>

#include "websearch/SearchResults.h"

namespace qorvane {

int SearchResultModel::columnWidth(int column)
{
    static constexpr int kWidths[ColumnCount] = {50, 150, 300};
    return column >= 0 && column < ColumnCount ? kWidths[column] : 0;
}

SearchResultModel::SearchResultModel(SearchResults& results, QObject* parent)
    : QAbstractTableModel(parent)
    , m_results(results)
{
}

int SearchResultModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

int SearchResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SearchResultModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_shown)
        return {};
    // Fetched by copy through `at()`. The row is below `m_shown`, which never exceeds the size
    // last seen.
    SearchResult row = m_results.at(static_cast<std::size_t>(index.row()));
    switch (index.column()) {
    case Serial:
        return QString::number(row.serial);
    case Number:
        return QString::fromStdString(row.number);
    case Url:
        return QString::fromStdString(row.url());
    }
    return {};
}

QVariant SearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char* const kHeaders[ColumnCount] = {"序号", "手机号", "网址"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(kHeaders[section]);
}

bool SearchResultModel::refresh()
{
    // Clamped because Qt counts rows as int.
    int available = static_cast<int>(std::min<std::size_t>(m_results.size(), INT_MAX));
    // An insertion cannot describe rows going away, so a full reset is used instead.
    if (available < m_shown) { // rows removed behind the model's back
        reload();
        return true;
    }
    if (available == m_shown)
        return false;
    // For example, with `m_shown` 10 and 25 available, rows 10 to 24 are inserted in one step.
    // `m_shown` changes between begin and end so rowCount already agrees when the view is told.
    beginInsertRows({}, m_shown, available - 1);
    m_shown = available;
    endInsertRows();
    return true;
}

void SearchResultModel::reload()
{
    beginResetModel();
    m_shown = static_cast<int>(std::min<std::size_t>(m_results.size(), INT_MAX));
    endResetModel();
}

} // namespace qorvane
