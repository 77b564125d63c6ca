/*
 * Builds the web search page: a task list with its buttons, ten result lists of which one is shown
 * at a time, a progress bar and an engine status list. Task row r is paired with TaskSlot r + 1;
 * slot threads reach slotChanged only through queued calls, which pull in arrived results, write
 * the slot's status text into the task model and set the Start and Stop buttons. A manual stop
 * takes two steps: finishSlot stops the slot and starts that slot's single-shot timer, whose tick
 * calls completeStop. The refresh timer and slotChanged both go through refreshResults, which also
 * keeps the engine lines of the visible slot current.
 */
#include "websearch/ui/WebSearchPage.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>

#include "base/ui/Controls.h"
#include "base/ui/QtPrompts.h"
#include "base/ui/Stretch.h"
#include "db/DataMdb.h"
#include "websearch/ResultExport.h"
#include "websearch/SearchEngines.h"
#include "websearch/SearchTaskTable.h"
#include "websearch/ui/EngineDialog.h"
#include "websearch/ui/EngineStatusModel.h"
#include "websearch/ui/SearchResultModel.h"
#include "websearch/ui/SearchTaskDialog.h"
#include "websearch/ui/SearchTaskModel.h"

namespace qorvane {
namespace {

using controls::makeButton;
using controls::text;

/// A report-style list: whole rows selected, no grid, fixed column widths.
QTableView* makeListView(QWidget* parent, const QString& name, QRect geometry)
{
    auto* view = new QTableView(parent);
    view->setObjectName(name);
    view->setGeometry(geometry);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->verticalHeader()->setVisible(false);
    view->verticalHeader()->setDefaultSectionSize(18);
    view->horizontalHeader()->setHighlightSections(false);
    // A custom context menu policy makes the view emit customContextMenuRequested, which the
    // callers connect to their menus.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    return view;
}

/// The result lists' place, and where they end when the engine lines share it.
constexpr QRect kResultArea(6, 310, 712, 296);
// Height taken from the bottom of kResultArea by the engine lines when they show; refreshEngines
// shrinks the result lists by this plus a gap.
constexpr int kEngineLinesHeight = 96;

QString resultListName(int slot)
{
    // Slot 1 gives "超级列表框2" and slot 10 gives "超级列表框11"; "超级列表框1" is the task list.
    return QStringLiteral("超级列表框") + QString::number(slot + 1);
}

QString counterName(int slot)
{
    // Slot 1 gives "搜索数", slot 2 "搜索数1", slot 10 "搜索数9".
    return slot == 1 ? QStringLiteral("搜索数")
                     : QStringLiteral("搜索数") + QString::number(slot - 1);
}

} // namespace

WebSearchPage::WebSearchPage(AppContext& context, QWidget* parent, const CrawlTiming& timing)
    : QWidget(parent)
    , m_context(context)
    , m_timing(timing)
{
    setObjectName(QStringLiteral("从网上搜索号码"));
    // The slots are made before the widgets because buildResultPart hands each result model its
    // slot's result store.
    for (int n = 1; n <= kSlots; ++n) {
        auto& slot = m_slots[static_cast<std::size_t>(n - 1)];
        slot = std::make_unique<TaskSlot>(n, m_timing);
        // The listener is called from slot threads; the queued invokeMethod runs slotChanged on
        // this object's thread, with the slot number captured by value.
        slot->setListener([this, n] {
            QMetaObject::invokeMethod(
                this, [this, n] { slotChanged(n); }, Qt::QueuedConnection);
        });
    }
    // Every slot starts as Stopped, so the first Finished a slot reports counts as a transition in
    // slotChanged.
    m_shownStatus.fill(SlotStatus::Stopped);
    buildTaskPart();
    buildResultPart();

    // A larger window gives its height to the results (ten tasks fit their list as it is) and
    // its width to both lists and the bar; the engine lines stay below the results.
    m_stretch = new Stretch(this, kPageDesignSize);
    // The Stretch registrations come after both build steps because the widgets must exist.
    m_stretch->add(m_taskView, follow::kWiden)
        .add(m_progress, follow::kWiden)
        .add(m_engineView, follow::kDownWiden);
    for (QTableView* view : m_resultViews)
        m_stretch->add(view, follow::kGrow);

    m_refresh = new QTimer(this);
    m_refresh->setObjectName(QStringLiteral("结果刷新"));
    m_refresh->setInterval(kRefreshIntervalMs);
    connect(m_refresh, &QTimer::timeout, this, &WebSearchPage::refreshResults);
    // Started at once, before the page is shown.
    m_refresh->start();
}

WebSearchPage::~WebSearchPage()
{
    // Views and models first: the slots below own the results they show.
    for (int i = 0; i < kSlots; ++i) {
        // Deleting the views and models here, before the members are destroyed, keeps them from
        // outliving the result stores the slots own.
        delete m_resultViews[static_cast<std::size_t>(i)];
        delete m_results[static_cast<std::size_t>(i)];
    }
    // The slots are asked to end before m_slots itself is destroyed.
    haltAll();
}

void WebSearchPage::buildTaskPart()
{
    m_new = makeButton(this, "按钮39", "新建任务", QRect(16, 16, 70, 22));
    m_modify = makeButton(this, "按钮30", "修改任务", QRect(96, 16, 78, 22));
    m_delete = makeButton(this, "按钮42", "删除任务", QRect(184, 16, 78, 22));
    m_start = makeButton(this, "按钮40", "开始", QRect(272, 16, 70, 22));
    m_stop = makeButton(this, "按钮41", "停止", QRect(352, 16, 62, 22));
    m_export = makeButton(this, "按钮43", "导出号码", QRect(424, 16, 78, 22));
    // Both stay disabled until taskSelected or a slot change sets them for a status.
    m_start->setEnabled(false);
    m_stop->setEnabled(false);
    connect(m_new, &QPushButton::clicked, this, &WebSearchPage::newTask);
    connect(m_modify, &QPushButton::clicked, this, &WebSearchPage::modifyTask);
    connect(m_delete, &QPushButton::clicked, this, &WebSearchPage::deleteTask);
    connect(m_start, &QPushButton::clicked, this, &WebSearchPage::startTask);
    connect(m_stop, &QPushButton::clicked, this, &WebSearchPage::stopTask);
    connect(m_export, &QPushButton::clicked, this, &WebSearchPage::exportResults);
    m_engineButton = makeButton(this, "搜索引擎按钮", "搜索引擎…", QRect(512, 16, 86, 22));
    connect(m_engineButton, &QPushButton::clicked, this, &WebSearchPage::editEngines);

    m_tasks = new SearchTaskModel(this);
    m_taskView = makeListView(this, QStringLiteral("超级列表框1"), QRect(6, 54, 720, 232));
    m_taskView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_taskView->setModel(m_tasks);
    for (int c = 0; c < SearchTaskModel::ColumnCount; ++c)
        m_taskView->setColumnWidth(c, SearchTaskModel::columnWidth(c));
    // Both a click and a selection change run taskSelected, so clicking an already selected row
    // still re-reads its status and sets the buttons.
    connect(m_taskView, &QTableView::clicked, this, &WebSearchPage::taskSelected);
    connect(m_taskView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &WebSearchPage::taskSelected);

    m_taskMenu = new QMenu(text("任务信息"), this);
    m_taskMenu->setObjectName(QStringLiteral("任务信息"));
    m_taskMenu->addAction(text("修改任务"), this, &WebSearchPage::modifyTask);
    m_taskMenu->addAction(text("删除任务"), this, &WebSearchPage::deleteTask);
    connect(m_taskView, &QTableView::customContextMenuRequested, this, [this](const QPoint& at) {
        // The request position is in viewport coordinates and is mapped to the screen for popup.
        m_taskMenu->popup(m_taskView->viewport()->mapToGlobal(at));
    });
}

void WebSearchPage::buildResultPart()
{
    auto* caption = new QLabel(text("搜索结果："), this);
    caption->setObjectName(QStringLiteral("标签2"));
    caption->setGeometry(6, 294, 56, 16);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("进度条3"));
    m_progress->setGeometry(238, 286, 474, 18);
    m_progress->setValue(0);
    m_progress->setVisible(false);

    m_resultMenu = new QMenu(text("清空搜索"), this);
    m_resultMenu->setObjectName(QStringLiteral("清空搜索"));
    m_resultMenu->addAction(text("导出数据"), this, &WebSearchPage::exportResults);
    m_resultMenu->addAction(text("清空搜索数据"), this, &WebSearchPage::clearResults);

    for (int n = 1; n <= kSlots; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        auto* counter = new QLabel(text("0条数据"), this);
        counter->setObjectName(counterName(n));
        counter->setGeometry(62, 294, n == 9 ? 160 : n == 10 ? 96 : 344, 16);
        m_counters[i] = counter;

        // Each model wraps its slot's result store, which is why the slots had to exist first.
        m_results[i] = new SearchResultModel(slot(n).results(), this);
        auto* view = makeListView(this, resultListName(n), kResultArea);
        view->setModel(m_results[i]);
        for (int c = 0; c < SearchResultModel::ColumnCount; ++c)
            view->setColumnWidth(c, SearchResultModel::columnWidth(c));
        connect(view, &QTableView::doubleClicked, this, [this, n] { openResult(n); });
        connect(view, &QTableView::customContextMenuRequested, this,
                [this, view](const QPoint& at) {
                    m_resultMenu->popup(view->viewport()->mapToGlobal(at));
                });
        m_resultViews[i] = view;

        auto* timer = new QTimer(this);
        timer->setObjectName(QStringLiteral("时钟") + QString::number(n));
        // Single-shot, firing once stopDelay after finishSlot; its tick completes the stop.
        timer->setSingleShot(true);
        timer->setInterval(static_cast<int>(m_timing.stopDelay.count()));
        connect(timer, &QTimer::timeout, this, [this, n] { slotTimerTick(n); });
        m_stopTimers[i] = timer;

        // Only slot 1 starts visible, so before any selection visibleSlot returns 1.
        counter->setVisible(n == 1);
        view->setVisible(n == 1);
    }

    // What each engine of the shown task's run does, below its results while it has engines.
    m_engines = new EngineStatusModel(this);
    // Placed at the foot of kResultArea: its bottom() is 310 + 296 − 1 = 605, so the engine lines
    // span y 510 to 605.
    m_engineView =
        makeListView(this, QStringLiteral("引擎状态"),
                     QRect(kResultArea.left(), kResultArea.bottom() + 1 - kEngineLinesHeight,
                           kResultArea.width(), kEngineLinesHeight));
    m_engineView->setModel(m_engines);
    m_engineView->setSelectionMode(QAbstractItemView::NoSelection);
    m_engineView->verticalHeader()->setDefaultSectionSize(17);
    for (int c = 0; c < EngineStatusModel::ColumnCount; ++c)
        m_engineView->setColumnWidth(c, EngineStatusModel::columnWidth(c));
    m_engineView->horizontalHeader()->setStretchLastSection(true);
    // Hidden until refreshEngines finds engine lines for the visible slot.
    m_engineView->setVisible(false);
}

void WebSearchPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Loaded when the page is opened, not each time the window comes back from the taskbar
    // (a spontaneous show): a database that cannot be opened warns once per opening.
    if (!event->spontaneous() && m_tasks->size() == 0)
        loadTasks();
}

void WebSearchPage::loadTasks()
{
    // When the database cannot be opened, the list is left as it was.
    Database db = openDataMdb(m_context.programDir, m_context.prompts.messages);
    if (!db.isOpen())
        return;
    std::optional<std::vector<SearchTask>> tasks = loadSearchTasks(db);
    // A failed read shows the database failure and leaves the list unchanged.
    if (!tasks) {
        showDatabaseFailure(m_context.prompts.messages);
        return;
    }
    m_tasks->setTasks(*tasks);
}

void WebSearchPage::haltAll()
{
    for (auto& slot : m_slots)
        slot->halt();
}

bool WebSearchPage::isActive(const std::string& status)
{
    // Only these two statuses count as running; "停止" and any other text, such as "完成", do not.
    return status == "停止中" || status == "搜索中";
}

int WebSearchPage::selectedRow() const
{
    // The task view allows a single selection, so the first selected row is the only one; none
    // gives −1.
    QModelIndexList rows = m_taskView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

int WebSearchPage::visibleSlot() const
{
    for (int n = 1; n <= kSlots; ++n) {
        // The first result view that is not hidden wins; showSlotResults leaves exactly one
        // visible. 0 means none is visible.
        if (!m_resultViews[static_cast<std::size_t>(n - 1)]->isHidden())
            return n;
    }
    return 0;
}

void WebSearchPage::newTask()
{
    // At most kSlots tasks, since each row needs the slot of the same number.
    if (m_tasks->size() >= kSlots) {
        m_context.prompts.messages.show("最多只能建10个任务", MessageIcon::Information);
        return;
    }
    SearchTaskDialog dialog(m_context, std::nullopt, this);
    dialog.exec();
    // saved() is empty when the dialog was not saved, and the list is then unchanged; a new row
    // starts as "停止".
    if (dialog.saved())
        m_tasks->append(*dialog.saved(), "停止");
}

void WebSearchPage::modifyTask()
{
    // Uses the row recorded by the last selection, where deleteTask and startTask read the current
    // selection.
    const int row = m_currentTask;
    if (row < 0 || row >= m_tasks->size()) {
        m_context.prompts.messages.show("请选择要修改的任务！", MessageIcon::Information);
        return;
    }
    // A running or stopping task cannot be edited.
    if (isActive(m_tasks->status(row))) {
        m_context.prompts.messages.show("任务必须停止才能修改！！！", MessageIcon::Information);
        return;
    }
    SearchTaskDialog dialog(m_context, m_tasks->task(row), this);
    dialog.exec();
    if (dialog.saved())
        m_tasks->update(row, *dialog.saved());
}

void WebSearchPage::deleteTask()
{
    MessageBox& messages = m_context.prompts.messages;
    const int row = selectedRow();
    if (row < 0) {
        messages.show("请选择要删除的任务！", MessageIcon::Information);
        return;
    }
    // Every task must be inactive, not only the selected one; removing a row renumbers every row
    // after it.
    for (int r = 0; r < m_tasks->size(); ++r) {
        if (isActive(m_tasks->status(r))) {
            messages.show("全部任务必须停止才能删除！！！", MessageIcon::Information);
            return;
        }
    }
    // The database is opened before the question, so a database that cannot be opened ends the
    // delete without asking.
    Database db = openDataMdb(m_context.programDir, messages);
    if (!db.isOpen())
        return;
    const std::string name = m_tasks->task(row).name;
    if (messages.show("确定要删除任务【" + name + "】？", MessageIcon::Warning,
                      MessageButtons::YesNoDefaultNo, "警告") != MessageAnswer::Yes)
        return;
    // The task's name is what identifies it in the table.
    if (!deleteSearchTask(db, name)) {
        showDatabaseFailure(messages); // the row stays, as the table still holds it
        return;
    }
    db.close();
    m_tasks->remove(row);
    // Clears the results of the slot that was paired with the removed row.
    if (row < kSlots)
        clearSlotResults(row + 1);
    m_taskView->clearSelection();
    m_currentTask = -1;
    // No task is selected now: nothing to start or stop.
    m_start->setEnabled(false);
    m_stop->setEnabled(false);
}

void WebSearchPage::startTask()
{
    const int row = selectedRow();
    // Rows beyond kSlots have no slot and cannot start.
    if (row < 0 || row >= kSlots)
        return;
    const IniFile ini = IniFile::load(m_context.iniPath());
    const SearchTask& task = m_tasks->task(row);
    EngineList engines;
    // Only a general task walks search engines; any other task starts with an empty EngineList.
    if (task.isGeneral()) {
        engines = loadEngines(m_context.programDir, ini);
        std::string broken;
        for (const EngineDefinition& engine : engines.engines) {
            // Each enabled engine whose definition is unusable adds a line "name：problem" to the
            // message.
            if (engine.enabled && !engine.usable())
                broken += "\n" + engine.name + "：" + engine.problem;
        }
        // With no engine left to walk the run is refused, and the broken ones are listed as the
        // likely cause.
        if (engines.walked().empty()) {
            m_context.prompts.messages.show("没有可用的搜索引擎：请在“搜索引擎…”中启用至少一个。" +
                                                broken,
                                            MessageIcon::Information);
            return;
        }
        // The run still goes ahead with the usable engines, after the broken ones are named.
        if (!broken.empty())
            m_context.prompts.messages.show("这些搜索引擎的定义有误，本次不用：" + broken,
                                            MessageIcon::Information);
    }
    m_start->setEnabled(false);
    m_stop->setEnabled(true);
    // A stop timer still pending from an earlier manual stop is cancelled, so its tick cannot
    // complete a stop on the new run.
    m_stopTimers[static_cast<std::size_t>(row)]->stop();
    const CrawlSettings settings = CrawlSettings::fromIni(ini);
    // Kept so that an unreachable-network warning can name the proxy this run used.
    m_proxies[static_cast<std::size_t>(row)] = settings.proxy;
    slot(row + 1).start(task, engines, RecognitionRule::fromRules(m_context.rules), settings);
    // Called directly so the new status shows at once, without waiting for the queued call from
    // the slot.
    slotChanged(row + 1);
}

void WebSearchPage::stopTask()
{
    const int row = selectedRow();
    if (row < 0 || row >= kSlots)
        return;
    finishSlot(row + 1);
}

void WebSearchPage::finishSlot(int number)
{
    // While the slot is stopping both buttons are off; the slot's timer, after stopDelay,
    // completes the stop and turns Start back on.
    slot(number).stop();
    m_stop->setEnabled(false);
    m_start->setEnabled(false);
    slotChanged(number);
    m_stopTimers[static_cast<std::size_t>(number - 1)]->start();
}

void WebSearchPage::slotTimerTick(int number)
{
    // The second half of a manual stop, run by that slot's single-shot timer.
    slot(number).completeStop();
    slotChanged(number);
    m_start->setEnabled(true);
    m_stop->setEnabled(false);
}

void WebSearchPage::slotChanged(int number)
{
    // Rows that arrived before the change show with it.
    refreshResults();
    const auto i = static_cast<std::size_t>(number - 1);
    SlotStatus status = slot(number).status();
    // The previous status lets the Finished handling below run only on the change into Finished,
    // so repeated queued calls do not repeat the warning.
    SlotStatus before = m_shownStatus[i];
    m_shownStatus[i] = status;
    // Row number − 1 is the task paired with this slot.
    m_tasks->setStatus(number - 1, statusText(status));
    if (status == SlotStatus::Finished && before != SlotStatus::Finished) {
        m_start->setEnabled(true);
        m_stop->setEnabled(false);
        // A run that could not fetch a single page met the network, not a lack of numbers.
        const RunReport report = slot(number).report();
        // The warning names the proxy kept at this slot's last start.
        if (report.nothingReached())
            m_context.prompts.messages.show(report.unreachableText(m_proxies[i]),
                                            MessageIcon::Warning, MessageButtons::Ok, "警告");
    }
}

void WebSearchPage::taskSelected()
{
    // Recorded even when nothing is selected, so modifyTask then sees −1.
    m_currentTask = selectedRow();
    if (m_currentTask < 0)
        return;
    const std::string& status = m_tasks->status(m_currentTask);
    // Any status text other than these three leaves both buttons as they were.
    if (status == "停止中") {
        m_start->setEnabled(false);
        m_stop->setEnabled(false);
    } else if (status == "停止") {
        m_start->setEnabled(true);
        m_stop->setEnabled(false);
    } else if (status == "搜索中") {
        m_start->setEnabled(false);
        m_stop->setEnabled(true);
    }
    // Shows the slot paired with the selected row.
    showSlotResults(m_currentTask + 1);
}

void WebSearchPage::showSlotResults(int number)
{
    for (int n = 1; n <= kSlots; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        // Only the given slot's list and counter show; any slot number outside 1..kSlots hides
        // them all.
        m_resultViews[i]->setVisible(n == number);
        m_counters[i]->setVisible(n == number);
    }
    refreshEngines();
}

void WebSearchPage::refreshResults()
{
    for (int n = 1; n <= kSlots; ++n) {
        // refresh reports whether rows were taken in; only then is the counter rewritten.
        if (m_results[static_cast<std::size_t>(n - 1)]->refresh())
            setCounter(n);
    }
    // The engine lines are refreshed on every call too, since the visible slot's report changes as
    // its run goes on.
    refreshEngines();
}

void WebSearchPage::refreshEngines()
{
    const int number = visibleSlot();
    std::vector<EngineLine> lines;
    if (number > 0)
        lines = slot(number).report().engines;
    const bool shown = !lines.empty();
    m_engines->setLines(std::move(lines));
    // When visibility does not change, the layout is kept; only a change recomputes the design
    // rectangle of the result lists.
    if (shown == !m_engineView->isHidden())
        return;
    m_engineView->setVisible(shown);
    QRect results = kResultArea;
    if (shown)
        results.setHeight(kResultArea.height() - kEngineLinesHeight - 4);
    for (QTableView* view : m_resultViews)
        m_stretch->setDesign(view, results);
}

void WebSearchPage::editEngines()
{
    // The dialog gets the page's fetch timing.
    EngineDialog dialog(m_context, this, m_timing.fetch);
    dialog.exec();
}

void WebSearchPage::setCounter(int number)
{
    const auto i = static_cast<std::size_t>(number - 1);
    // For example 25 rows give "25条数据".
    m_counters[i]->setText(QString::number(m_results[i]->rowCount()) + text("条数据"));
}

void WebSearchPage::clearSlotResults(int number)
{
    const auto i = static_cast<std::size_t>(number - 1);
    // The store is cleared outside the model, so the model is reloaded before the counter is
    // rewritten.
    slot(number).results().clear();
    m_results[i]->reload();
    setCounter(number);
}

void WebSearchPage::clearResults()
{
    // Only the visible slot is cleared.
    if (int number = visibleSlot())
        clearSlotResults(number);
}

void WebSearchPage::exportResults()
{
    const int number = visibleSlot();
    if (number == 0)
        return;
    // m_currentTask may be −1 or past the end after a delete, so its status is read only when it
    // is in range.
    const bool haveTask = m_currentTask >= 0 && m_currentTask < m_tasks->size();
    const std::string status = haveTask ? m_tasks->status(m_currentTask) : std::string();
    ResultExportRequest request{slot(number).results(), haveTask,
                                haveTask && status != "停止" && status != "完成", [this] {
                                    const int row = selectedRow();
                                    if (row >= 0 && row < kSlots)
                                        finishSlot(row + 1);
                                }};
    // The bar shows once the writing starts, not behind the questions and the file dialog.
    struct ShownWhenWriting : Progress {
        QProgressBar* bar;
        QtProgress inner;
        explicit ShownWhenWriting(QProgressBar* b)
            : bar(b)
            , inner(b)
        {
        }
        // The first setMaximum is the sign that writing has begun, so the bar is shown only here.
        void setMaximum(std::int64_t maximum) override
        {
            bar->setVisible(true);
            inner.setMaximum(maximum);
        }
        void setPosition(std::int64_t position) override { inner.setPosition(position); }
    } progress(m_progress);
    exportSearchResults(request, m_context.prompts, progress);
    // The bar is hidden and reset however the export ended.
    m_progress->setVisible(false);
    m_progress->setValue(0);
    // The export works on the store directly, so the model is reloaded and the counter rewritten.
    m_results[static_cast<std::size_t>(number - 1)]->reload();
    setCounter(number);
}

void WebSearchPage::openResult(int number)
{
    QTableView* view = m_resultViews[static_cast<std::size_t>(number - 1)];
    // The selected rows are taken as indexes in the Url column, so data() gives the address.
    QModelIndexList rows = view->selectionModel()->selectedRows(SearchResultModel::Url);
    if (rows.isEmpty())
        return;
    // Sorting puts the topmost selected row first, so with several selected the top one opens.
    std::sort(rows.begin(), rows.end());
    m_context.prompts.browser.open(rows.front().data().toString().toStdString());
}

} // namespace qorvane
