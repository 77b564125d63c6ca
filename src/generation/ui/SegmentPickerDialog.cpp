/*
 * A dialog for picking segments of a region from the segment table. The tree is filled from
 * RegionTree, and each change of region or range radio calls listRegion. listRegion queries the
 * open database through listSegments and loads the result into a sorted NumberListModel. insert()
 * gathers the selected rows in row order into m_picked and accepts; done() clears m_picked on any
 * other ending and closes the database. An import runs on m_importWorker while setImporting
 * disables the reading and picking widgets, and both of its handlers re-enable them and list the
 * region again.
 */
#include "generation/ui/SegmentPickerDialog.h"

#include <algorithm>

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>

#include "base/ErrorReport.h"
#include "base/ui/Controls.h"
#include "base/ui/QtPrompts.h"
#include "db/DataMdb.h"
#include "db/RegionTree.h"
#include "db/SegmentImport.h"
#include "db/SegmentQueries.h"
#include "generation/Segment.h"
#include "numbers/NumberListModel.h"

namespace qorvane {
namespace {

using controls::text;

constexpr const char* kNothingSelectedText = "请选择要插入的号码段！";

// Sets the object name and geometry and returns the widget with its own type, so that creating,
// naming and placing fit one expression; setImporting later finds widgets by these names.
template <typename W> W* place(W* widget, const char* name, QRect geometry)
{
    widget->setObjectName(text(name));
    widget->setGeometry(geometry);
    return widget;
}

QString countText(std::size_t segments)
{
    return QString::fromStdString(segmentCountText(segments));
}

/// A range box: at most seven ASCII digits.
QLineEdit* makeRangeBox(QWidget* parent, const char* name, QRect geometry)
{
    auto* box = place(new QLineEdit(parent), name, geometry);
    box->setMaxLength(static_cast<int>(kSegmentLength));
    box->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
    return box;
}

/// The integer value of a range box; empty counts as 0.
std::int64_t boxValue(const QLineEdit* box)
{
    // The validator and the length cap leave only up to seven ASCII digits, so the value lies
    // between 0 and 9,999,999.
    return box->text().isEmpty() ? 0 : box->text().toLongLong();
}

} // namespace

SegmentPickerDialog::SegmentPickerDialog(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
{
    setObjectName(text("选择插入号段"));
    setWindowTitle(text("选择插入号段"));
    setFixedSize(628, 489);

    m_tree = place(new QTreeWidget(this), "树型框1", QRect(8, 8, 168, 440));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);

    buildRangeGroup();

    m_model = new NumberListModel(this);
    // Sorted mode keeps the listed segments in order, so row order is the order insert() hands
    // back.
    m_model->changeAll([](NumberList& list) { list.setSortedMode(true); });
    m_list = place(new QListView(this), "列表框1", QRect(184, 80, 432, 264));
    m_list->setModel(m_model);
    m_list->setUniformItemSizes(true);
    // A click picks one segment; Shift and Ctrl add ranges and single ones, as in any list.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The selection model exists only after setModel, which is why this connection follows it.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SegmentPickerDialog::showSelectionCount);

    m_progressBar = place(new QProgressBar(this), "进度条1", QRect(184, 352, 432, 24));
    m_progressBar->setValue(0);

    controls::makeLabel(this, "标签3", "总计：", QRect(184, 384, 32, 16));
    m_totalLabel = place(new QLabel(countText(0), this), "标签5", QRect(224, 384, 264, 16));
    controls::makeLabel(this, "标签4", "选中：", QRect(184, 408, 32, 16));
    m_selectedLabel = place(new QLabel(countText(0), this), "标签6", QRect(224, 408, 264, 16));

    auto* insertButton =
        place(new QPushButton(text("插入"), this), "按钮1", QRect(416, 424, 64, 24));
    connect(insertButton, &QPushButton::clicked, this, &SegmentPickerDialog::insert);
    auto* cancel = place(new QPushButton(text("取消"), this), "按钮2", QRect(512, 424, 64, 24));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* importButton =
        place(new QPushButton(text("导入号段数据…"), this), "按钮3", QRect(184, 424, 112, 24));
    connect(importButton, &QPushButton::clicked, this, &SegmentPickerDialog::importSegmentData);

    // The first province is made current before currentItemChanged is connected, so no listing
    // runs before m_db is opened.
    fillTree();
    if (m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &SegmentPickerDialog::listRegion);

    // If opening fails, m_db stays closed and listRegion shows empty lists instead of querying.
    m_db = openDataMdb(m_context.programDir, m_context.prompts.messages);
    // The region shown as chosen is listed at once: a click on it would change nothing.
    listRegion();
}

void SegmentPickerDialog::buildRangeGroup()
{
    auto* group =
        place(new QGroupBox(text("选择号码范围"), this), "分组框1", QRect(184, 8, 432, 64));
    struct Radio {
        const char* name;
        const char* caption;
        QRect geometry;
    };
    // The order matters: rangeChoice() reads m_radios by index, with 1–3 the carriers and 4 the
    // custom range.
    const Radio radios[] = {
        {"单选框1", "全部号码范围", QRect(8, 16, 96, 16)},
        {"单选框2", "移动号码", QRect(136, 16, 72, 16)},
        {"单选框3", "联通号码", QRect(240, 16, 72, 16)},
        {"单选框4", "电信号码", QRect(336, 16, 72, 16)},
        {"单选框5", "自定义号码", QRect(8, 40, 88, 16)},
    };
    // m_radios and this table both hold five entries, so each slot gets one button.
    for (std::size_t i = 0; i < m_radios.size(); ++i) {
        m_radios[i] = place(new QRadioButton(text(radios[i].caption), group), radios[i].name,
                            radios[i].geometry);
        // clicked, not toggled: clicking the chosen radio again lists anew (new range bounds).
        connect(m_radios[i], &QRadioButton::clicked, this, &SegmentPickerDialog::listRegion);
    }
    // With the first radio checked, rangeChoice() falls through to the whole range.
    m_radios[0]->setChecked(true);

    // The boxes live in the group, so disabling 分组框1 during an import disables them too.
    m_low = makeRangeBox(group, "编辑框1", QRect(96, 40, 72, 16));
    controls::makeLabel(group, "标签1", "0000 - ", QRect(176, 40, 48, 16));
    m_high = makeRangeBox(group, "编辑框2", QRect(224, 40, 72, 16));
    controls::makeLabel(group, "标签2", "9999（输入7位号码）", QRect(304, 40, 120, 16));
}

void SegmentPickerDialog::fillTree()
{
    // Provinces become top-level items and cities their children; listRegion passes either name to
    // the query as item text.
    for (const RegionTree::Province& province : RegionTree::load(m_context.programDir).provinces) {
        auto* top = new QTreeWidgetItem(m_tree, QStringList{QString::fromStdString(province.name)});
        for (const std::string& city : province.cities)
            new QTreeWidgetItem(top, QStringList{QString::fromStdString(city)});
    }
}

RangeChoice SegmentPickerDialog::rangeChoice() const
{
    // Radios in one group exclude each other, so at most one branch applies, and none checked
    // means the whole range.
    if (m_radios[1]->isChecked())
        return RangeChoice::ofCarrier(Carrier::Mobile);
    if (m_radios[2]->isChecked())
        return RangeChoice::ofCarrier(Carrier::Unicom);
    if (m_radios[3]->isChecked())
        return RangeChoice::ofCarrier(Carrier::Telecom);
    // The bounds go through as typed, and an empty box counts as 0: low "1380000" with an empty
    // high gives between(1380000, 0).
    if (m_radios[4]->isChecked())
        return RangeChoice::between(boxValue(m_low), boxValue(m_high));
    return RangeChoice::all();
}

void SegmentPickerDialog::listRegion()
{
    // With no current item (an empty tree), the list and labels stay as they are.
    const QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    // A province lists every segment of the province, a city those of the city.
    std::vector<std::string> segments;
    // With the database closed or a failed query, segments stays empty, so the list and total drop
    // to zero instead of staying stale.
    if (m_db.isOpen()) {
        QtProgress progress(m_progressBar);
        auto listed = listSegments(m_db, item->text(0).toStdString(), rangeChoice(), &progress);
        if (listed.ok())
            segments = std::move(listed.value);
        else
            showDatabaseFailure(m_context.prompts.messages);
    }
    // The count is read from the vector before the vector is handed to the model.
    const std::size_t count = segments.size();
    m_model->setList(NumberList(segments));
    m_totalLabel->setText(countText(count));
    m_progressBar->setValue(0);
}

void SegmentPickerDialog::showSelectionCount()
{
    // Counts the rows whose every column is selected.
    const auto selected = static_cast<std::size_t>(m_list->selectionModel()->selectedRows().size());
    // Emptying the selection leaves the label as it was.
    if (selected > 0)
        m_selectedLabel->setText(countText(selected));
}

void SegmentPickerDialog::insert()
{
    QModelIndexList rows = m_list->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        m_context.prompts.messages.show(kNothingSelectedText, MessageIcon::Information);
        return;
    }
    // selectedRows need not come in row order; sorting returns segments in list order, e.g.
    // picking row 5 and then row 2 yields row 2's segment first.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    m_picked.clear();
    m_picked.reserve(static_cast<std::size_t>(rows.size()));
    for (const QModelIndex& row : rows)
        m_picked.push_back(m_model->list().text(static_cast<std::size_t>(row.row())));
    accept();
}

void SegmentPickerDialog::importSegmentData()
{
    // A second click while an import runs is ignored.
    if (m_importWorker.isRunning())
        return;
    const std::string path = m_context.prompts.files.openFile(
        {{"号段数据文件", "*.dat;*.txt;*.csv"}, {"所有文件", "*"}});
    // An empty path means the file dialog was cancelled.
    if (path.empty())
        return;
    setImporting(true);
    // Widgets are re-enabled before the relisting, so the list shows the merged table and the user
    // can pick from it again.
    const auto finish = [this] {
        setImporting(false);
        listRegion();
    };
    m_importWorker.run(
        [dir = m_context.programDir, rules = m_context.rules, path](std::stop_token stop) {
            return importSegmentFile(dir, path, rules, std::move(stop));
        },
        // The list shows the merged table behind the message.
        [this, finish](SegmentImportReport report) {
            finish();
            // Any outcome other than Imported is shown as a warning.
            const bool refused = report.outcome != SegmentImportReport::Outcome::Imported;
            m_context.prompts.messages.show(segmentImportMessage(report),
                                            refused ? MessageIcon::Warning
                                                    : MessageIcon::Information);
        },
        [this, finish](std::exception_ptr error) {
            // A failed import also restores the widgets and lists the region again.
            finish();
            showRuntimeError(m_context.prompts.messages, error);
        });
}

void SegmentPickerDialog::setImporting(bool importing)
{
    // A listing meanwhile could stall on the import's write lock, and would be out of date.
    for (const char* name : {"树型框1", "分组框1", "列表框1", "按钮1", "按钮3"}) {
        // The names match those given by place(); a name not found is skipped. Cancel is not in
        // the list and stays usable.
        if (auto* widget = findChild<QWidget*>(text(name)))
            widget->setEnabled(!importing);
    }
}

void SegmentPickerDialog::done(int result)
{
    // Reject, Escape and closing the window all pass through done(), so each of them clears
    // m_picked.
    if (result != QDialog::Accepted)
        m_picked.clear();
    // The connection closes before the dialog ends, whatever the result.
    m_db.close();
    QDialog::done(result);
}

} // namespace qorvane
