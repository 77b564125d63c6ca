#pragma once

#include <vector>

#include <QAbstractTableModel>

#include "websearch/EngineWalk.h"

namespace qorvane {

/// The engine lines of a running general task: 搜索引擎, 结果页, 地址, 状态, one row per walked
/// engine, set from the task's RunReport by the page's timer.
class EngineStatusModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Pages, Addresses, State, ColumnCount };
    static int columnWidth(int column);

    explicit EngineStatusModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    /// Shows `lines`, telling the view only of what changed.
    void setLines(std::vector<EngineLine> lines);
    const std::vector<EngineLine>& lines() const { return m_lines; }

private:
    std::vector<EngineLine> m_lines;
};

} // namespace qorvane
