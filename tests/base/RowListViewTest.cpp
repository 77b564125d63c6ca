/*
 * Tests RowListView with a model of half a billion rows that makes each text from its row number.
 * A delegate records which rows it paints, and the view is sized like the processing page's list.
 * Each test drives the view with key presses, clicks, drags of the scroll bar handle or wheel
 * events. It then checks the current row, the selection, topRow, the scroll bar range and the rows
 * actually drawn. The scroll bar counts in rows, and its maximum is the row count minus pageRows.
 */
#include "base/ui/RowListView.h"

#include <set>

#include <QAbstractListModel>
#include <QApplication>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace qorvane {
namespace {

constexpr int kRows = 500'000'000;

/// Half a billion rows and not one of them held: each text is made from its row.
class HugeModel : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // Child indices have no rows, as in any flat list model.
        return parent.isValid() ? 0 : kRows;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        return text(index.row());
    }
    // The base 13'000'000'000 is beyond int's range, hence long long. Row 0 reads 13000000000 and
    // the last row 13499999999.
    static QString text(int row) { return QString::number(13'000'000'000LL + row); }
};

/// Remembers the rows it was asked to draw.
class RecordingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // paint is const, so the record it keeps has to be mutable.
        painted.insert(index.row());
        QStyledItemDelegate::paint(painter, option, index);
    }
    mutable std::set<int> painted;
};

class RowListViewTest : public ::testing::Test {
protected:
    RowListViewTest()
    {
        // The delegate and model are fixture members, set before show so the first paint already
        // uses them.
        view.setItemDelegate(&delegate);
        view.setModel(&model);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.setGeometry(0, 0, 704, 120); // the processing page's list
        view.show();
        view.setFocus();
        // This handles the show and focus events, so the view has its size and a current row
        // before any test starts.
        QApplication::processEvents();
    }

    QScrollBar* bar() { return view.verticalScrollBar(); }
    bool selected(int row) { return view.selectionModel()->isSelected(model.index(row, 0)); }
    int current() { return view.currentIndex().row(); }
    /// The rows drawn by a full repaint.
    std::set<int> drawn()
    {
        delegate.painted.clear();
        // repaint draws synchronously, so the set is complete when it returns.
        view.viewport()->repaint();
        return delegate.painted;
    }
    /// The point in the middle of the `n`th row shown.
    QPoint shownRow(int n) { return QPoint(20, n * view.rowHeight() + view.rowHeight() / 2); }
    void press(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(&view, static_cast<Qt::Key>(key), modifiers);
    }

    HugeModel model;
    RecordingDelegate delegate;
    RowListView view;
};

TEST_F(RowListViewTest, ScrollBarCountsRowsAndEndKeysShowBothEnds)
{
    const int page = view.pageRows();
    ASSERT_GT(page, 2);
    // With 500000000 rows and a page of P rows, the range ends at 500000000 - P, so the last page
    // fills the view exactly.
    EXPECT_EQ(bar()->maximum(), kRows - page);
    EXPECT_EQ(bar()->pageStep(), page);

    press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(current(), kRows - 1);
    EXPECT_EQ(view.topRow(), kRows - page);
    EXPECT_EQ(bar()->value(), bar()->maximum());
    std::set<int> rows = drawn();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(*rows.begin(), kRows - page);
    EXPECT_EQ(*rows.rbegin(), kRows - 1);
    // The row drawn at the last place is the last row, with its own text.
    const QModelIndex last = view.indexAt(shownRow(page - 1));
    EXPECT_EQ(last.row(), kRows - 1);
    EXPECT_EQ(last.data().toString(), QStringLiteral("13499999999"));
    // The current row's rectangle maps back to the same index, so visualRect and indexAt agree
    // even at the far end.
    EXPECT_EQ(view.indexAt(view.visualRect(view.currentIndex()).center()), view.currentIndex());

    press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(current(), 0);
    EXPECT_EQ(view.topRow(), 0);
    rows = drawn();
    EXPECT_EQ(*rows.begin(), 0);
    EXPECT_EQ(view.indexAt(shownRow(0)).data().toString(), QStringLiteral("13000000000"));
}

TEST_F(RowListViewTest, KeysMoveByOneAndByAPageAndSelectWhatTheyReach)
{
    const int page = view.pageRows();
    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        int current;
    };
    // Taking the focus made the first row current.
    ASSERT_EQ(current(), 0);
    // Each expected row is exact. PageDown from row 1 lands on 1 + page, and Up from 1 + 2·page
    // lands on 2·page. Down on the last row and Up on row 0 stay put.
    const Step steps[] = {
        {Qt::Key_Down, {}, 1},
        {Qt::Key_PageDown, {}, 1 + page},
        {Qt::Key_PageDown, {}, 1 + 2 * page},
        {Qt::Key_Up, {}, 2 * page},
        {Qt::Key_PageUp, {}, page},
        {Qt::Key_End, {}, kRows - 1},
        {Qt::Key_PageUp, {}, kRows - 1 - page},
        {Qt::Key_PageDown, {}, kRows - 1},
        {Qt::Key_Down, {}, kRows - 1},
        {Qt::Key_Home, {}, 0},
        {Qt::Key_Up, {}, 0},
    };
    for (const Step& step : steps) {
        press(step.key, step.modifiers);
        EXPECT_EQ(current(), step.current) << "key " << step.key;
        EXPECT_TRUE(selected(step.current));
        // A plain key replaces the selection with a single range around the current row.
        EXPECT_EQ(view.selectionModel()->selection().size(), 1);
        // The current row is always shown.
        EXPECT_TRUE(view.visualRect(view.currentIndex()).isValid());
    }
}

TEST_F(RowListViewTest, ShiftRangesReachAcrossTheWholeList)
{
    press(Qt::Key_Down); // row 1, the anchor
    // Shift+End selects from the anchor, row 1, to the last row, and leaves row 0 out.
    press(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(current(), kRows - 1);
    EXPECT_FALSE(selected(0));
    EXPECT_TRUE(selected(1));
    EXPECT_TRUE(selected(kRows / 2));
    EXPECT_TRUE(selected(kRows - 1));

    // A Shift click replaces the range: from the anchor to the row clicked, far from it.
    bar()->setValue(kRows / 2);
    // setValue(kRows / 2) makes that row the top one, so the second shown row is kRows / 2 + 1.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, shownRow(1));
    EXPECT_EQ(current(), kRows / 2 + 1);
    EXPECT_TRUE(selected(1));
    EXPECT_TRUE(selected(kRows / 2 + 1));
    EXPECT_FALSE(selected(kRows / 2 + 2));
    EXPECT_FALSE(selected(kRows - 1));

    // Ctrl toggles one row and keeps the rest.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, shownRow(0));
    // A Ctrl click on the top row, kRows / 2, deselects it inside the range while its neighbours
    // stay selected.
    EXPECT_FALSE(selected(kRows / 2));
    EXPECT_TRUE(selected(kRows / 2 - 1));
    EXPECT_TRUE(selected(kRows / 2 + 1));
}

TEST_F(RowListViewTest, AClickSelectsTheRowUnderTheMouse)
{
    // Scrolled to 123456789, the third shown row (index 2) is row 123456791.
    bar()->setValue(123'456'789);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, shownRow(2));
    EXPECT_EQ(current(), 123'456'791);
    EXPECT_TRUE(selected(123'456'791));
    EXPECT_EQ(view.selectionModel()->selectedIndexes().size(), 1);
    EXPECT_EQ(view.currentIndex().data().toString(), HugeModel::text(123'456'791));
    EXPECT_EQ(view.topRow(), 123'456'789); // a click does not scroll
}

TEST_F(RowListViewTest, DraggingTheHandleAndTheWheelScrollEndToEnd)
{
    // The style gives the handle and groove rectangles from an option filled in from the bar's own
    // state.
    QStyleOptionSlider option;
    option.initFrom(bar());
    option.orientation = Qt::Vertical;
    option.minimum = bar()->minimum();
    option.maximum = bar()->maximum();
    option.sliderPosition = bar()->value();
    option.sliderValue = bar()->value();
    option.pageStep = bar()->pageStep();
    option.singleStep = bar()->singleStep();
    const QRect handle = bar()->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                        QStyle::SC_ScrollBarSlider, bar());
    ASSERT_TRUE(handle.isValid());
    ASSERT_GT(handle.height(), 0);
    const QRect groove = bar()->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                        QStyle::SC_ScrollBarGroove, bar());

    // The handle's middle dragged to the groove's middle.
    QTest::mousePress(bar(), Qt::LeftButton, {}, handle.center());
    QTest::mouseMove(bar(), QPoint(handle.center().x(), groove.center().y()));
    QTest::mouseRelease(bar(), Qt::LeftButton, {},
                        QPoint(handle.center().x(), groove.center().y()));
    // One pixel of the groove is several million rows: the middle within two pixels.
    const double rowsPerPixel = double(kRows) / (groove.height() - handle.height());
    // For example, a 100-pixel groove with a 20-pixel handle gives 500000000 / 80 = 6250000 rows
    // per pixel, so the tolerance is two pixels' worth of rows.
    EXPECT_NEAR(view.topRow(), kRows / 2, 2 * rowsPerPixel);
    EXPECT_EQ(*drawn().begin(), view.topRow());
    EXPECT_EQ(view.indexAt(shownRow(0)).data().toString(), HugeModel::text(view.topRow()));

    // Dragged past the end: the last rows.
    QTest::mousePress(bar(), Qt::LeftButton, {}, QPoint(handle.center().x(), groove.center().y()));
    // The drag ends 50 pixels below the bar; the value is held at the maximum, so the last row is
    // drawn.
    QTest::mouseMove(bar(), QPoint(handle.center().x(), bar()->height() + 50));
    QTest::mouseRelease(bar(), Qt::LeftButton, {},
                        QPoint(handle.center().x(), bar()->height() + 50));
    EXPECT_EQ(*drawn().rbegin(), kRows - 1);

    // The wheel moves a few rows a notch, both ways, and stops at the ends.
    const int top = view.topRow();
    auto wheel = [this](int delta) {
        const QPoint at = shownRow(1);
        // A delta of 120 is one wheel notch, sent straight to the viewport over the second shown
        // row.
        QWheelEvent event(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    };
    wheel(120);
    // One notch up moves 1 to 10 rows. Back down returns to top, and a further notch stays there
    // because top is already the last page.
    const int up = top - view.topRow();
    EXPECT_GT(up, 0);
    EXPECT_LE(up, 10);
    wheel(-120);
    EXPECT_EQ(view.topRow(), top);
    wheel(-120);
    EXPECT_EQ(view.topRow(), top);
}

TEST_F(RowListViewTest, RowsComingAndGoingKeepTheRangeRight)
{
    // The same view over a list that grows and shrinks.
    class Growing : public QAbstractListModel {
    public:
        int rowCount(const QModelIndex& parent = {}) const override
        {
            return parent.isValid() ? 0 : rows;
        }
        QVariant data(const QModelIndex& index, int role) const override
        {
            return role == Qt::DisplayRole ? QVariant(index.row()) : QVariant();
        }
        void grow(int by)
        {
            // Rows are announced through begin and endInsertRows, so the view can update its
            // range.
            beginInsertRows({}, rows, rows + by - 1);
            rows += by;
            endInsertRows();
        }
        void shrink(int to)
        {
            beginRemoveRows({}, to, rows - 1);
            rows = to;
            endRemoveRows();
        }
        int rows = 0;
    } growing;
    // Switching to the empty model brings the maximum down to 0.
    view.setModel(&growing);
    const int page = view.pageRows();
    EXPECT_EQ(bar()->maximum(), 0);
    growing.grow(kRows / 2);
    EXPECT_EQ(bar()->maximum(), kRows / 2 - page);
    growing.grow(kRows / 2);
    EXPECT_EQ(bar()->maximum(), kRows - page);
    // End first puts the view at the bottom, so the shrink has to pull the top back for row 999 to
    // be the last row drawn.
    press(Qt::Key_End);
    growing.shrink(1000);
    EXPECT_EQ(bar()->maximum(), 1000 - page);
    EXPECT_EQ(*drawn().rbegin(), 999);
    // The fixture's model is restored because growing is a local that is destroyed before the
    // view.
    view.setModel(&model);
}

} // namespace
} // namespace qorvane
