#pragma once

#include <QAbstractListModel>

#include "numbers/NumberList.h"

namespace qorvane {

/// Shows a NumberList to a list view (use it with uniform item sizes). The model owns the list;
/// every change goes through it as one reset or one row insertion, so that a view of ten million
/// rows hears of an operation once, not once per item.
class NumberListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit NumberListModel(QObject* parent = nullptr);

    const NumberList& list() const { return m_list; }

    /// Replaces the whole list, its sorted mode included (one reset).
    void setList(NumberList list);
    /// Adds `items`: appended as one row insertion, or merged in with one reset in sorted mode.
    void addAll(NumberList items);
    /// Adds one item (one row insertion at its place).
    void add(std::string_view text);
    /// Empties the list; its sorted mode stays (one reset).
    void clear();
    /// Drops the items from `size` on (one row removal) and gives their memory back: what an
    /// append that was stopped leaves.
    void truncate(std::size_t size);
    /// Makes room for `count` items in all; no rows change.
    void reserve(std::size_t count) { m_list.reserve(count); }
    /// Runs `change` on the list inside one reset.
    template <typename F> void changeAll(F&& change)
    {
        beginResetModel();
        change(m_list);
        endResetModel();
        emit sizeChanged();
    }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    /// After every change of the item count or order.
    void sizeChanged();

private:
    NumberList m_list;
};

} // namespace qorvane
