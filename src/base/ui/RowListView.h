#pragma once

#include <vector>

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QPersistentModelIndex>

namespace qorvane {

/// A one-column list view for lists of hundreds of millions of rows.
///
/// Every row has the same height, and the vertical scroll bar counts rows, not pixels: its value
/// is the row shown at the top, its page step the rows that fit. Nothing is kept per row, so a
/// list of any length the model can count (up to INT_MAX rows) scrolls, pages and selects end
/// to end; a QListView places rows at int pixel positions, which run out after about a hundred
/// million rows, and keeps a position per row.
///
/// Positions are in viewport coordinates: a row off the screen has an empty visualRect, and the
/// mouse and keyboard selection work on row numbers (a Shift range, a Ctrl toggle, a drag that
/// scrolls), never on rectangles between rows far apart. Texts wider than the view are elided.
class RowListView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit RowListView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void keyboardSearch(const QString& search) override;
    void reset() override;

    /// The row at the top of the viewport.
    int topRow() const;
    /// The rows that fit wholly into the viewport: what one page key moves (at least 1).
    int pageRows() const;
    int rowHeight() const { return m_rowHeight; }

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int rowCount() const;
    QModelIndex rowIndex(int row) const;
    /// The row at viewport height `y`, held to the rows shown (and to the list).
    int shownRowAt(int y) const;
    /// Selects rows `a` to `b` (either order) with `command`.
    void selectRows(int a, int b, QItemSelectionModel::SelectionFlags command);
    /// Makes `index` current without scrolling, as a click on a half-shown row must not move it.
    void setCurrentUnscrolled(const QModelIndex& index);
    void measureRowHeight();
    /// Scroll bar range and steps from the row count and the viewport, now.
    void layoutRows();

    int m_rowHeight = 1;
    // Where a Shift range starts: the row last clicked or moved to without Shift.
    QPersistentModelIndex m_anchor;
    // A press on a row already selected: it becomes the only selection on release.
    QPersistentModelIndex m_pressedSelected;
    QPersistentModelIndex m_pressed;
    // What a Ctrl drag does to the rows it passes: select or deselect, by the row pressed.
    QItemSelectionModel::SelectionFlags m_ctrlDragFlag = QItemSelectionModel::NoUpdate;
    std::vector<QMetaObject::Connection> m_modelConnections;
    QString m_search;
    QElapsedTimer m_searchTimer;
};

} // namespace qorvane
