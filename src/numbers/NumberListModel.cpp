/*
 * Shows a NumberList to Qt list views and reports each change to them. Changes that fill one
 * contiguous run of rows are reported as a row insertion or removal, and anything else as a model
 * reset through changeAll. Views count rows in int, so once the list has more than INT_MAX items
 * every change becomes a reset. sizeChanged follows each change.
 */
#include "numbers/NumberListModel.h"

#include <climits>

namespace qorvane {

NumberListModel::NumberListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void NumberListModel::setList(NumberList list)
{
    changeAll([&](NumberList& l) { l = std::move(list); });
}

void NumberListModel::addAll(NumberList items)
{
    if (items.empty())
        return;
    // In sorted mode the new items land among the old rows rather than as one run, and past
    // INT_MAX the rows cannot be named in int; either way one reset covers it.
    if (m_list.isSortedMode() || m_list.size() + items.size() > INT_MAX) {
        changeAll([&](NumberList& l) { l.addAll(std::move(items)); });
        return;
    }
    const int first = static_cast<int>(m_list.size());
    // Appending 3 items to a list of 10 reports rows 10 to 12.
    beginInsertRows({}, first, first + static_cast<int>(items.size()) - 1);
    m_list.addAll(std::move(items));
    endInsertRows();
    emit sizeChanged();
}

void NumberListModel::add(std::string_view text)
{
    if (m_list.size() >= INT_MAX) {
        changeAll([&](NumberList& l) { l.add(text); });
        return;
    }
    // Taken before add, so the reported row is the index add will use: the end, or after any equal
    // items in sorted mode.
    const int at = static_cast<int>(m_list.insertionPoint(text));
    beginInsertRows({}, at, at);
    m_list.add(text);
    endInsertRows();
    emit sizeChanged();
}

void NumberListModel::clear()
{
    changeAll([](NumberList& l) { l.clear(); });
}

void NumberListModel::truncate(std::size_t size)
{
    const std::size_t count = m_list.size();
    if (size < count) {
        // Rows past INT_MAX cannot be named, so a reset stands in for the removal.
        if (count > INT_MAX) {
            changeAll([&](NumberList& l) { l.removeRange(size, count - size); });
        } else {
            beginRemoveRows({}, static_cast<int>(size), static_cast<int>(count) - 1);
            m_list.removeRange(size, count - size);
            endRemoveRows();
            emit sizeChanged();
        }
    }
    // Runs even when nothing was removed, so truncate(size()) only gives back the spare room.
    m_list.shrinkToFit();
}

int NumberListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // A view counts rows in int: beyond that the list is shown up to INT_MAX rows.
    return static_cast<int>(std::min<std::size_t>(m_list.size(), INT_MAX));
}

QVariant NumberListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 ||
        static_cast<std::size_t>(index.row()) >= m_list.size())
        return {};
    // Only the display and tooltip roles carry the text; the others get an empty QVariant.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    std::string text = m_list.text(static_cast<std::size_t>(index.row()));
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace qorvane
