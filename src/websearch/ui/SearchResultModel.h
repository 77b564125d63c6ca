#pragma once

#include <QAbstractTableModel>

namespace qorvane {

class SearchResults;

/// A slot's result list (序号, 手机号, 网址) over its SearchResults. Workers append to the
/// results at any pace; the page's timer calls refresh(), which shows what has arrived as one
/// row insertion, so the view is never flooded.
class SearchResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Serial, Number, Url, ColumnCount };
    static int columnWidth(int column);

    SearchResultModel(SearchResults& results, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    /// Shows the rows that arrived since the last refresh. Returns whether any did.
    bool refresh();
    /// Call after rows were removed from the results (export, clear): shows them afresh.
    void reload();

    SearchResults& results() { return m_results; }

private:
    SearchResults& m_results;
    int m_shown = 0;
};

} // namespace qorvane
