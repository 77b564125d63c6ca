#pragma once

#include <vector>

#include <QAbstractTableModel>

#include "websearch/SearchTask.h"

namespace qorvane {

/// The search task list 超级列表框1: one row per task, eight columns, the 状态 column held
/// here and never stored.
class SearchTaskModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Threads, Keywords, Status, Mode, Exclude, Include, Depth, ColumnCount };

    /// The width of each column in pixels.
    static int columnWidth(int column);

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    /// Replaces every row; each gets the status "停止".
    void setTasks(const std::vector<SearchTask>& tasks);
    void append(const SearchTask& task, const std::string& status);
    /// Replaces every field of row `row` but the name and the status.
    void update(int row, const SearchTask& task);
    void remove(int row);

    const SearchTask& task(int row) const { return m_rows[static_cast<std::size_t>(row)].task; }
    const std::string& status(int row) const
    {
        return m_rows[static_cast<std::size_t>(row)].status;
    }
    void setStatus(int row, const std::string& status);
    int size() const { return static_cast<int>(m_rows.size()); }

private:
    struct Row {
        SearchTask task;
        std::string status;
    };
    std::vector<Row> m_rows;
};

} // namespace qorvane
