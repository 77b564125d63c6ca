#pragma once

#include <cstdint>
#include <vector>

#include <QAbstractTableModel>

#include "directory/DirectoryTask.h"

namespace qorvane {

class DirectoryTaskList;

/// Shows the task list to the task view. The rows are a copy taken by refresh(), which the
/// page's timer calls: workers change status and counters at any time, the view hears of it
/// once per tick.
class DirectoryTaskModel : public QAbstractTableModel {
    Q_OBJECT
public:
    DirectoryTaskModel(DirectoryTaskList& tasks, QObject* parent = nullptr);

    /// Takes in what changed: appended rows as one insertion, changed cells as one dataChanged.
    void refresh();
    /// Row `row` was removed from the task list.
    void taskRemoved(int row);

    const DirectoryTask* task(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    DirectoryTaskList& m_tasks;
    std::vector<DirectoryTask> m_rows;
    std::uint64_t m_version = ~std::uint64_t{0};
};

} // namespace qorvane
