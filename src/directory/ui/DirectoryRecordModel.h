#pragma once

#include <cstdint>
#include <vector>

#include <QAbstractTableModel>

#include "directory/CompanyRecord.h"

namespace qorvane {

class DirectoryRecords;

/// Shows a slot's record list: 序号 and the nine fields. The record parsers append to the
/// logic's list; refresh(), called by the page's timer, brings what arrived in as one row
/// insertion, and an emptied list as one reset.
class DirectoryRecordModel : public QAbstractTableModel {
    Q_OBJECT
public:
    DirectoryRecordModel(const DirectoryRecords& records, QObject* parent = nullptr);

    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const DirectoryRecords& m_records;
    std::vector<CompanyRecord> m_rows;
    std::uint64_t m_generation = 0;
};

} // namespace qorvane
