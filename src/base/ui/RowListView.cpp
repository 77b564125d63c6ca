/*
 * RowListView is a list view whose rows all have one height and whose vertical scroll bar value is
 * the index of the top row, so no per-row geometry is kept and lists of hundreds of millions of
 * rows scroll, paint and hit-test in time proportional to the rows shown. measureRowHeight fixes
 * m_rowHeight from the style, and layoutRows derives the scroll range from the row count and the
 * page size; both run again when the model, size, font or style changes. Painting, hit testing,
 * scrolling and selection all compute from topRow and m_rowHeight. The key and mouse handlers keep
 * their own anchor for Shift ranges, and carry a press through moves to the release, where a plain
 * click on an already selected row narrows the selection to it.
 */
#include "base/ui/RowListView.h"

#include <algorithm>
#include <cstdint>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

namespace qorvane {
namespace {

/// Rows a typed prefix is looked for in: a search through every row of a list of hundreds of
/// millions would hold the window for minutes.
constexpr int kSearchRows = 1'000'000;

} // namespace

RowListView::RowListView(QWidget* parent)
    : QAbstractItemView(parent)
{
    // Per-item scrolling makes the scroll bar count rows rather than pixels, which topRow relies
    // on; rows span the viewport's width, so there is nothing to scroll sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(ScrollPerItem);
    setTextElideMode(Qt::ElideRight);
    measureRowHeight();
}

void RowListView::setModel(QAbstractItemModel* model)
{
    // The old model's connections are dropped so that it can no longer relayout this view.
    for (const QMetaObject::Connection& c : m_modelConnections)
        disconnect(c);
    m_modelConnections.clear();
    QAbstractItemView::setModel(model);
    if (model) {
        // The base view lays out after removals only later; the scroll range follows at once.
        auto relayout = [this] {
            layoutRows();
            viewport()->update();
        };
        m_modelConnections = {
            connect(model, &QAbstractItemModel::rowsRemoved, this, relayout),
            connect(model, &QAbstractItemModel::layoutChanged, this, relayout),
        };
    }
    // Also runs with no model, where rowCount gives 0 and the range collapses to nothing.
    layoutRows();
}

int RowListView::rowCount() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

QModelIndex RowListView::rowIndex(int row) const
{
    // Needs a model; callers reach it only after rowCount was non-zero or a valid index came from
    // the model.
    return model()->index(row, 0, rootIndex());
}

int RowListView::topRow() const
{
    return verticalScrollBar()->value();
}

int RowListView::pageRows() const
{
    // Whole rows only: a viewport 100 high with rows 22 high gives 4, the partly shown fifth not
    // counted; at least 1 even when the viewport is shorter than a row.
    return std::max(1, viewport()->height() / m_rowHeight);
}

void RowListView::measureRowHeight()
{
    // What the delegate asks of the style for a one-line text; measured on a sample rather than
    // the first row, whose text may run over several lines.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("0");
    const QSize size = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this);
    // At least 1 because the row height divides in pageRows, indexAt, shownRowAt and
    // visualRegionForSelection.
    m_rowHeight = std::max(1, size.height());
}

void RowListView::layoutRows()
{
    const int page = pageRows();
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(1);
    bar->setPageStep(page);
    // The top row can go up to rows minus page, so the last page ends on the last row: 10 rows
    // with a page of 4 allow tops 0 to 6; fewer rows than a page give a range of 0.
    bar->setRange(0, std::max(0, rowCount() - page));
    horizontalScrollBar()->setRange(0, 0);
}

void RowListView::updateGeometries()
{
    // The range is set before the base view lays out, so it already fits the new viewport height.
    layoutRows();
    QAbstractItemView::updateGeometries();
}

void RowListView::reset()
{
    QAbstractItemView::reset();
    layoutRows();
}

void RowListView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    layoutRows();
    viewport()->update();
}

QRect RowListView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.parent() != rootIndex())
        return {};
    // 64-bit because a row far from the top, times the row height, would overflow an int.
    const std::int64_t offset = std::int64_t{index.row()} - topRow();
    // Rows above the top, or starting at or below the viewport's bottom, have no rect; a partly
    // shown last row still gets one.
    if (offset < 0 || offset * m_rowHeight >= viewport()->height())
        return {};
    return QRect(0, static_cast<int>(offset) * m_rowHeight, viewport()->width(), m_rowHeight);
}

QModelIndex RowListView::indexAt(const QPoint& point) const
{
    if (!model() || point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width())
        return {};
    // With top row 1000, rows 20 high and y 45, this gives row 1002; a point below the last row
    // gives no index.
    const std::int64_t row = std::int64_t{topRow()} + point.y() / m_rowHeight;
    if (row >= rowCount())
        return {};
    return rowIndex(static_cast<int>(row));
}

int RowListView::shownRowAt(int y) const
{
    const int rows = rowCount();
    if (rows == 0)
        return -1;
    // Unlike indexAt, the point is clamped into the viewport and the row to the last one, so a
    // drag above, below or past the rows still names a row; -1 only for an empty list.
    const int inside = std::clamp(y, 0, std::max(0, viewport()->height() - 1));
    const std::int64_t row = std::int64_t{topRow()} + inside / m_rowHeight;
    return static_cast<int>(std::min<std::int64_t>(row, rows - 1));
}

void RowListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || index.parent() != rootIndex())
        return;
    const std::int64_t row = index.row();
    const std::int64_t page = pageRows();
    std::int64_t top = topRow();
    switch (hint) {
    case EnsureVisible:
        // EnsureVisible moves only as far as needed: row 50 with top 10 and a page of 20 gives top
        // 31, leaving row 50 the last shown.
        if (row < top)
            top = row;
        else if (row >= top + page)
            top = row - page + 1;
        break;
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        top = row - page + 1;
        break;
    case PositionAtCenter:
        top = row - page / 2;
        break;
    }
    QScrollBar* bar = verticalScrollBar();
    // Clamping keeps the top within the range: PositionAtBottom for row 3 with a page of 20 gives
    // -16, which becomes 0.
    bar->setValue(static_cast<int>(std::clamp<std::int64_t>(top, 0, bar->maximum())));
}

QModelIndex RowListView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int rows = rowCount();
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    // With no current row any move lands on the first row, and End on the last.
    if (!current.isValid())
        return rowIndex(action == MoveEnd ? rows - 1 : 0);
    std::int64_t row = current.row();
    switch (action) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= pageRows();
        break;
    case MovePageDown:
        row += pageRows();
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    // Page Down from row 95 of 100 with a page of 20 gives 115, clamped to 99.
    return rowIndex(static_cast<int>(std::clamp<std::int64_t>(row, 0, rows - 1)));
}

// Rows are placed in viewport coordinates; the scroll bar, not an offset, says which row is on
// top.
int RowListView::horizontalOffset() const
{
    return 0;
}

int RowListView::verticalOffset() const
{
    return 0;
}

bool RowListView::isIndexHidden(const QModelIndex&) const
{
    return false;
}

void RowListView::selectRows(int a, int b, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel() || a < 0 || b < 0)
        return;
    // Ordered so the selection range goes from top to bottom; negative rows from an empty list
    // select nothing.
    if (a > b)
        std::swap(a, b);
    selectionModel()->select(QItemSelection(rowIndex(a), rowIndex(b)), command);
}

void RowListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    const QRect r = rect.normalized();
    // A rubber band selects every row from the one at its top edge to the one at its bottom edge.
    selectRows(shownRowAt(r.top()), shownRowAt(r.bottom()), command);
}

QRegion RowListView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const std::int64_t top = topRow();
    // One past the whole rows that fit, so a partly shown bottom row is covered: height 100, rows
    // 30 high, gives top plus 3.
    const std::int64_t last = top + viewport()->height() / m_rowHeight;
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.parent() != rootIndex())
            continue;
        const std::int64_t first = std::max<std::int64_t>(range.top(), top);
        const std::int64_t end = std::min<std::int64_t>(range.bottom(), last);
        if (first > end)
            continue;
        // Each range is cut to the shown rows, so a range of millions of rows adds one rectangle
        // of at most a page.
        region += QRect(0, static_cast<int>(first - top) * m_rowHeight, viewport()->width(),
                        static_cast<int>(end - first + 1) * m_rowHeight);
    }
    return region;
}

void RowListView::scrollContentsBy(int, int)
{
    // A step of one row or of a hundred million: the few rows shown are drawn again.
    viewport()->update();
}

void RowListView::paintEvent(QPaintEvent*)
{
    if (!model())
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem base;
    initViewItemOption(&base);
    const int rows = rowCount();
    const int width = viewport()->width();
    const int height = viewport()->height();
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus() && current.isValid();
    // Stops at the model's end or the viewport's bottom, so the work depends only on the rows
    // shown.
    for (std::int64_t row = topRow(), y = 0; row < rows && y < height; ++row, y += m_rowHeight) {
        const QModelIndex index = rowIndex(static_cast<int>(row));
        QStyleOptionViewItem option = base;
        option.rect = QRect(0, static_cast<int>(y), width, m_rowHeight);
        // The enabled state comes from each row's flags, overriding the base option taken from the
        // view.
        if (model()->flags(index) & Qt::ItemIsEnabled)
            option.state |= QStyle::State_Enabled;
        else
            option.state &= ~QStyle::State_Enabled;
        if (selectionModel() && selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (focused && index == current)
            option.state |= QStyle::State_HasFocus;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

void RowListView::changeEvent(QEvent* event)
{
    QAbstractItemView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // The row height is measured first because the page size and scroll range that layoutRows
        // derives depend on it.
        measureRowHeight();
        layoutRows();
    }
}

void RowListView::keyPressEvent(QKeyEvent* event)
{
    CursorAction action;
    switch (event->key()) {
    case Qt::Key_Up:
        action = MoveUp;
        break;
    case Qt::Key_Down:
        action = MoveDown;
        break;
    case Qt::Key_PageUp:
        action = MovePageUp;
        break;
    case Qt::Key_PageDown:
        action = MovePageDown;
        break;
    case Qt::Key_Home:
        action = MoveHome;
        break;
    case Qt::Key_End:
        action = MoveEnd;
        break;
    default:
        QAbstractItemView::keyPressEvent(event);
        return;
    }
    // Accepted before any check, so these keys do not reach the parent even when the cursor cannot
    // move.
    event->accept();
    const QModelIndex next = moveCursor(action, event->modifiers());
    const QModelIndex old = currentIndex();
    if (!next.isValid() || !selectionModel())
        return;
    // At the first or last row the move gives the same row; it is only scrolled into view.
    if (next == old) {
        scrollTo(next);
        return;
    }
    const QItemSelectionModel::SelectionFlags command = selectionCommand(next, event);
    // A key that would not update the selection moves nothing unless the style lets the cursor
    // move without it.
    if (command == QItemSelectionModel::NoUpdate &&
        !style()->styleHint(QStyle::SH_ItemView_MovementWithoutUpdatingSelection, nullptr, this))
        return;
    if (command & QItemSelectionModel::Current) {
        // Shift: the range from the anchor to the new row replaces the range before.
        selectionModel()->setCurrentIndex(next, QItemSelectionModel::NoUpdate);
        if (!m_anchor.isValid())
            m_anchor = old.isValid() ? old : next;
        selectRows(m_anchor.row(), next.row(), command);
    } else {
        selectionModel()->setCurrentIndex(next, command);
        // A move without Shift makes the new row the anchor of the next Shift range.
        m_anchor = next;
    }
}

void RowListView::keyboardSearch(const QString& search)
{
    const int rows = rowCount();
    if (search.isEmpty() || rows == 0 || !selectionModel())
        return;
    // Keys typed in quick succession make one prefix, as in other list views.
    const bool continuing =
        m_searchTimer.isValid() && m_searchTimer.elapsed() < QApplication::keyboardInputInterval();
    m_searchTimer.start();
    m_search = continuing ? m_search + search : search;
    const std::int64_t current = currentIndex().isValid() ? currentIndex().row() : -1;
    // A longer prefix may still match the current row; a new one starts after it.
    const std::int64_t start = continuing ? std::max<std::int64_t>(current, 0) : current + 1;
    const int limit = std::min(rows, kSearchRows);
    for (int i = 0; i < limit; ++i) {
        // Wraps past the last row to the first, visiting at most kSearchRows rows.
        const QModelIndex index = rowIndex(static_cast<int>((start + i) % rows));
        if (index.data().toString().startsWith(m_search, Qt::CaseInsensitive)) {
            selectionModel()->setCurrentIndex(index, selectionCommand(index, nullptr));
            m_anchor = index;
            return;
        }
    }
}

void RowListView::setCurrentUnscrolled(const QModelIndex& index)
{
    // The base view scrolls to a new current row while auto-scroll is on; turning it off keeps the
    // list where it is, so a click on a partly shown row does not jump.
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    setAutoScroll(scrolls);
}

void RowListView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressed = index;
    // Cleared on every press so that nothing from an earlier press reaches this drag or release.
    m_pressedSelected = QPersistentModelIndex();
    m_ctrlDragFlag = QItemSelectionModel::NoUpdate;
    if (!selectionModel() || !index.isValid() || !(model()->flags(index) & Qt::ItemIsEnabled))
        return;
    QItemSelectionModel::SelectionFlags command = selectionCommand(index, event);
    if (command.testFlag(QItemSelectionModel::Toggle)) {
        // A Ctrl click toggles the row, and a drag from it does the same to the rows it passes.
        command &= ~QItemSelectionModel::Toggle;
        // Pressing a selected row with Ctrl makes the whole drag deselect, and pressing an
        // unselected one makes it select.
        m_ctrlDragFlag = selectionModel()->isSelected(index) ? QItemSelectionModel::Deselect
                                                             : QItemSelectionModel::Select;
        command |= m_ctrlDragFlag;
    }
    const bool plain = !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
    // A plain press on a selected row keeps the selection, so that it can be dragged.
    if (command == QItemSelectionModel::NoUpdate && plain && selectionModel()->isSelected(index))
        m_pressedSelected = index; // may start a drag; becomes the only selection on release
    // Only a Shift press keeps the anchor; if there is none, it is taken from the current row, or
    // from the pressed row.
    if (!(command & QItemSelectionModel::Current))
        m_anchor = index;
    else if (!m_anchor.isValid())
        m_anchor = currentIndex().isValid() ? QPersistentModelIndex(currentIndex())
                                            : QPersistentModelIndex(index);
    setCurrentUnscrolled(index);
    if (command & QItemSelectionModel::Current)
        selectRows(m_anchor.row(), index.row(), command);
    else
        selectRows(index.row(), index.row(), command);
    emit pressed(index);
}

void RowListView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QAbstractItemView::mouseMoveEvent(event); // hovering
        return;
    }
    if (!m_pressed.isValid() || !selectionModel())
        return; // pressed below the rows: nothing to extend
    const int y = event->position().toPoint().y();
    const int row = shownRowAt(y);
    if (row < 0)
        return;
    const QModelIndex index = rowIndex(row);
    setState(DragSelectingState);
    QItemSelectionModel::SelectionFlags command = selectionCommand(index, event);
    if (m_ctrlDragFlag != QItemSelectionModel::NoUpdate &&
        command.testFlag(QItemSelectionModel::Toggle)) {
        command &= ~QItemSelectionModel::Toggle;
        command |= m_ctrlDragFlag;
    }
    const bool single = selectionMode() == SingleSelection;
    // In single selection only the row under the pointer is selected; otherwise the range runs
    // from the anchor.
    const int from = single ? row : (m_anchor.isValid() ? m_anchor.row() : m_pressed.row());
    selectRows(from, row, command);
    if (index != currentIndex())
        setCurrentUnscrolled(index);
    // Held above or below the rows, the view scrolls on (the base view's timer sends moves).
    const int margin = autoScrollMargin();
    // Within the margin of the top or bottom edge, auto-scroll starts.
    if (hasAutoScroll() && (y < margin || y >= viewport()->height() - margin))
        startAutoScroll();
}

void RowListView::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Read before setState clears the drag state.
    const bool dragged = state() == DragSelectingState;
    stopAutoScroll();
    setState(NoState);
    const bool plain = !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
    const bool extended =
        selectionMode() == ExtendedSelection || selectionMode() == ContiguousSelection;
    // Only a plain left click without a drag, in extended or contiguous mode, narrows the
    // selection; a click below the rows clears it.
    if (selectionModel() && event->button() == Qt::LeftButton && !dragged && plain && extended) {
        if (!index.isValid()) {
            selectionModel()->clearSelection();
        } else if (index == m_pressedSelected) {
            selectRows(index.row(), index.row(), QItemSelectionModel::ClearAndSelect);
            m_anchor = index;
        }
    }
    const QPersistentModelIndex pressed = m_pressed;
    m_pressed = QPersistentModelIndex();
    m_pressedSelected = QPersistentModelIndex();
    // Clicked is sent only when the press and the release fall on the same row.
    if (index.isValid() && index == pressed)
        emit clicked(index);
}

} // namespace qorvane
