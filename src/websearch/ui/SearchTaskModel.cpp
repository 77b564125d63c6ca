/*
 * Serves the search task list to a Qt table view from a vector of rows, each pairing a SearchTask
 * with a status string that exists only in memory. data() maps each Column to one task field and
 * flattens the multi-line fields through oneLine. Every change goes through setTasks, append,
 * update, remove or setStatus, and each wraps its vector change in the matching reset, insert,
 * remove or dataChanged notification so attached views stay in step with m_rows.
 */
#include "websearch/ui/SearchTaskModel.h"

namespace qorvane {
namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

/// Multi-line fields show their lines side by side, as a one-line cell can.
QString oneLine(const std::string& text)
{
    // "\r\n" is replaced before the lone '\n' so a Windows line end becomes one space, not two:
    // "a\r\nb\nc" shows as "a b c".
    QString shown = q(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return shown;
}

} // namespace

int SearchTaskModel::columnWidth(int column)
{
    // One width per Column entry, in enum order; any index outside 0..ColumnCount-1 gets 0.
    static constexpr int kWidths[ColumnCount] = {100, 70, 100, 60, 140, 150, 150, 70};
    return column >= 0 && column < ColumnCount ? kWidths[column] : 0;
}

int SearchTaskModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no children, so only the root reports rows.
    return parent.isValid() ? 0 : size();
}

int SearchTaskModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SearchTaskModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end, as after a removal a view has not yet caught up with, give an empty
    // variant.
    if (!index.isValid() || index.row() >= size())
        return {};
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    // Only the Name column has a tooltip; the other columns get an empty one here, and Status
    // falls through to the display check below, which returns empty for the tooltip role too.
    if (role == Qt::ToolTipRole && index.column() != Status)
        return index.column() == Name ? q(row.task.name) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Name:
        return q(row.task.name);
    case Threads:
        return q(row.task.threads);
    case Keywords:
        return oneLine(row.task.keywords);
    case Status:
        return q(row.status);
    case Mode:
        // The Mode column shows the task's siteUrls, flattened to one line.
        return oneLine(row.task.siteUrls);
    case Exclude:
        return oneLine(row.task.exclude);
    case Include:
        return oneLine(row.task.include);
    case Depth:
        return q(row.task.depth);
    }
    return {};
}

QVariant SearchTaskModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char* const kHeaders[ColumnCount] = {
        "任务名称",          "线程数",  "关键字", "状态", "搜索方式", "网站URL不包含字符组",
        "网站URL包含字符组", "搜索深度"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(kHeaders[section]);
}

void SearchTaskModel::setTasks(const std::vector<SearchTask>& tasks)
{
    beginResetModel();
    m_rows.clear();
    for (const SearchTask& task : tasks)
        m_rows.push_back({task, "停止"});
    endResetModel();
}

void SearchTaskModel::append(const SearchTask& task, const std::string& status)
{
    beginInsertRows({}, size(), size());
    m_rows.push_back({task, status});
    endInsertRows();
}

void SearchTaskModel::update(int row, const SearchTask& task)
{
    Row& target = m_rows[static_cast<std::size_t>(row)];
    // The name is saved before the assignment and put back after, so a row keeps its name; the
    // status lives in Row, not in the task, and is untouched.
    std::string name = target.task.name;
    target.task = task;
    target.task.name = std::move(name);
    // The whole row is reported changed, since any field but the name may differ.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void SearchTaskModel::remove(int row)
{
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void SearchTaskModel::setStatus(int row, const std::string& status)
{
    // An out-of-range row or an unchanged status returns without emitting, so repeated slotChanged
    // calls with the same status cause no repaint.
    if (row < 0 || row >= size() || m_rows[static_cast<std::size_t>(row)].status == status)
        return;
    m_rows[static_cast<std::size_t>(row)].status = status;
    emit dataChanged(index(row, Status), index(row, Status));
}

} // namespace qorvane
