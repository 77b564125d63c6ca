/*
 * A table model over its own copy of the engine status lines. `setLines` resets the model only
 * when the engine names differ in count or order. Otherwise it updates only the rows whose counts
 * or state changed, so a timed refresh does not disturb the view's selection or scroll position.
 * Widths and headers are both indexed by the Column enum.
 */
#include "websearch/ui/EngineStatusModel.h"

namespace qorvane {

int EngineStatusModel::columnWidth(int column)
{
    // Out-of-range columns get a width of 0.
    static constexpr int kWidths[ColumnCount] = {120, 70, 70, 400};
    return column >= 0 && column < ColumnCount ? kWidths[column] : 0;
}

EngineStatusModel::EngineStatusModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

int EngineStatusModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

int EngineStatusModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EngineStatusModel::data(const QModelIndex& index, int role) const
{
    // Only display text is served; the model offers no tooltips, check boxes or alignment.
    if (!index.isValid() || role != Qt::DisplayRole ||
        index.row() >= static_cast<int>(m_lines.size()))
        return {};
    const EngineLine& line = m_lines[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case Name:
        return QString::fromStdString(line.name);
    case Pages:
        return QString::number(line.pages);
    case Addresses:
        return QString::number(line.addresses);
    case State:
        // engineStateText receives the whole line, not just `state`.
        return QString::fromStdString(engineStateText(line));
    }
    return {};
}

QVariant EngineStatusModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const kHeaders[ColumnCount] = {"搜索引擎", "结果页", "地址", "状态"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(kHeaders[section])
                                                 : QVariant();
}

void EngineStatusModel::setLines(std::vector<EngineLine> lines)
{
    // Rows count as the same only when names match position by position. For example, [A, B]
    // against [B, A] takes the reset path.
    const bool sameRows =
        lines.size() == m_lines.size() &&
        std::equal(lines.begin(), lines.end(), m_lines.begin(),
                   [](const EngineLine& a, const EngineLine& b) { return a.name == b.name; });
    if (!sameRows) {
        beginResetModel();
        m_lines = std::move(lines);
        endResetModel();
        return;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const EngineLine& was = m_lines[i];
        const EngineLine& now = lines[i];
        // `restsUntil` is compared even though no column shows it directly, because the State cell
        // is rendered from the whole line.
        if (was.pages != now.pages || was.addresses != now.addresses || was.state != now.state ||
            was.restsUntil != now.restsUntil) {
            m_lines[i] = now;
            const int row = static_cast<int>(i);
            // The range runs from Pages to State, which is every column except Name; Name is equal
            // on this path.
            emit dataChanged(index(row, Pages), index(row, State));
        }
    }
}

} // namespace qorvane
