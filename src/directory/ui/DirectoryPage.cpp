/*
 * Builds the 企业名 page: a task list, ten stacked record lists (one per slot, where task row n shows
 * slot n + 1), a progress bar and buttons that forward to DirectorySearch. A 100 ms timer (tick)
 * pulls the workers' changes into the models, carries a status change of the selected task into
 * the buttons, and reports once per run a slot that reaches nothing. Start arms that slot's
 * launcher, which calls launchParser each parserSpacing until it returns false. Stop disables the
 * buttons and calls completeStop after stopGrace on a single-shot timer. An export writes on
 * m_exportWorker while m_exportTimer copies the shared AtomicProgress onto the bar, and endExport
 * puts the page back.
 */
#include "directory/ui/DirectoryPage.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>

#include "base/AtomicProgress.h"
#include "base/ErrorReport.h"
#include "base/ui/Controls.h"
#include "base/ui/QtPrompts.h"
#include "base/ui/Stretch.h"
#include "directory/DirectorySearch.h"
#include "directory/DirectoryTaskCreator.h"
#include "directory/ui/DirectoryRecordModel.h"
#include "directory/ui/DirectoryTaskDialog.h"
#include "directory/ui/DirectoryTaskModel.h"

namespace qorvane {
namespace {

using controls::makeButton;
using controls::text;

constexpr int kTickMs = 100;

// Gives a read-only list that selects one whole row at a time, has no row-number column and uses
// 20-pixel rows.
QTableView* makeReportView(QWidget* parent, const QString& name, QRect geometry)
{
    auto* view = new QTableView(parent);
    view->setObjectName(name);
    view->setGeometry(geometry);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->verticalHeader()->setVisible(false);
    view->verticalHeader()->setDefaultSectionSize(20);
    view->horizontalHeader()->setHighlightSections(false);
    return view;
}

} // namespace

DirectoryPage::DirectoryPage(AppContext& context, QWidget* parent, DirectoryTiming timing)
    : QWidget(parent)
    , m_context(context)
    , m_timing(timing)
    , m_search(std::make_unique<DirectorySearch>(context.programDir,
                                                 DirectoryHosts::load(context.iniPath()), timing))
{
    setObjectName(QStringLiteral("企业名"));
    buildButtons();
    buildLists();

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("进度条5"));
    m_progress->setGeometry(6, 582, 712, 18);
    // The bar stays hidden until an export shows it.
    m_progress->setVisible(false);

    // Receives the company page a record parser fetched last; never shown.
    m_lastUrl = new QLineEdit(this);
    m_lastUrl->setObjectName(QStringLiteral("编辑框2"));
    m_lastUrl->setGeometry(22, 302, 632, 192);
    m_lastUrl->setVisible(false);

    // A larger window gives its height to the records (ten tasks fit their list as it is) and
    // its width to both lists; the bar stays below the records.
    auto* stretch = new Stretch(this, kPageDesignSize);
    stretch->add(m_taskView, follow::kWiden).add(m_progress, follow::kDownWiden);
    for (QTableView* view : m_recordViews)
        stretch->add(view, follow::kGrow);

    m_tick = new QTimer(this);
    m_tick->setInterval(kTickMs);
    connect(m_tick, &QTimer::timeout, this, &DirectoryPage::tick);
    m_exportTimer = new QTimer(this);
    m_exportTimer->setInterval(100);
    connect(m_exportTimer, &QTimer::timeout, this, [this] {
        const std::int64_t maximum = m_exportProgress->maximum();
        if (maximum <= 0)
            return; // the bar moves on its own until the rows are counted
        // The maximum is set before the position, so the position never lands outside the range.
        QtProgress bar(m_progress);
        bar.setMaximum(maximum);
        bar.setPosition(m_exportProgress->position());
    });
    // The tick runs for the whole life of the page, whether or not anything is running.
    m_tick->start();
}

DirectoryPage::~DirectoryPage()
{
    haltAll();
}

void DirectoryPage::buildButtons()
{
    m_newButton = makeButton(this, "按钮48", "新建任务", QRect(16, 8, 70, 22));
    m_deleteButton = makeButton(this, "按钮49", "删除任务", QRect(96, 8, 78, 22));
    m_startButton = makeButton(this, "按钮51", "开始", QRect(184, 8, 70, 22));
    m_pauseButton = makeButton(this, "按钮45", "暂停", QRect(264, 8, 62, 22));
    m_stopButton = makeButton(this, "按钮50", "停止", QRect(336, 8, 62, 22));
    m_exportButton = makeButton(this, "按钮47", "导出数据", QRect(408, 8, 78, 22));
    // These three stay off until a selection lets applyButtons decide them.
    for (QPushButton* b : {m_startButton, m_pauseButton, m_stopButton})
        b->setEnabled(false);
    connect(m_newButton, &QPushButton::clicked, this, &DirectoryPage::newTask);
    connect(m_deleteButton, &QPushButton::clicked, this, &DirectoryPage::deleteTask);
    connect(m_startButton, &QPushButton::clicked, this, &DirectoryPage::startTask);
    connect(m_pauseButton, &QPushButton::clicked, this, &DirectoryPage::pauseTask);
    connect(m_stopButton, &QPushButton::clicked, this, &DirectoryPage::stopTask);
    connect(m_exportButton, &QPushButton::clicked, this, &DirectoryPage::exportRecords);
}

void DirectoryPage::buildLists()
{
    m_taskView = makeReportView(this, QStringLiteral("超级列表框22"), QRect(8, 32, 712, 236));
    m_taskModel = new DirectoryTaskModel(m_search->tasks(), this);
    m_taskView->setModel(m_taskModel);
    const int taskWidths[] = {90, 80, 50, 60, 60, 60, 150, 300};
    for (int c = 0; c < 8; ++c)
        m_taskView->setColumnWidth(c, taskWidths[c]);
    connect(m_taskView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DirectoryPage::taskSelected);
    // The double-clicked task's Url cell opens in the browser; with no row selected, nothing
    // happens.
    connect(m_taskView, &QTableView::doubleClicked, this, [this] {
        if (auto row = selectedRow())
            m_context.prompts.browser.open(m_search->tasks().cell(*row, DirectoryTask::Url));
    });

    const int recordWidths[] = {40, 160, 60, 40, 60, 90, 100, 100, 200, 60};
    // Each slot s from 1 to 10 gets a view, a model and a launcher at index s − 1. The views are
    // named 超级列表框12 to 超级列表框21.
    for (int s = 1; s <= kSlots; ++s) {
        const auto i = static_cast<std::size_t>(s - 1);
        auto* view = makeReportView(this, QStringLiteral("超级列表框%1").arg(11 + s),
                                    QRect(8, s == 1 ? 270 : 272, 712, 314));
        m_recordModels[i] = new DirectoryRecordModel(m_search->slot(s).records(), this);
        view->setModel(m_recordModels[i]);
        for (int c = 0; c < 10; ++c)
            view->setColumnWidth(c, recordWidths[c]);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // Whichever view asked, 清空数据 clears the visible slot, which is the only one taskSelected
        // leaves shown.
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](QPoint at) {
            QMenu menu(this);
            QAction* clear = menu.addAction(QStringLiteral("清空数据"));
            if (menu.exec(view->viewport()->mapToGlobal(at)) == clear)
                clearShownRecords();
        });
        m_recordViews[i] = view;

        m_launchers[i] = new QTimer(this);
        // The launcher stops itself the first time launchParser returns false, so each start arms
        // it again in startTask.
        m_launchers[i]->setInterval(static_cast<int>(m_timing.parserSpacing.count()));
        connect(m_launchers[i], &QTimer::timeout, this, [this, s, i] {
            if (!m_search->slot(s).launchParser())
                m_launchers[i]->stop();
        });
    }
    // Views are stacked on top of each other; the first lies on top, as it did.
    for (int s = kSlots; s >= 1; --s)
        m_recordViews[static_cast<std::size_t>(s - 1)]->raise();
}

void DirectoryPage::showEvent(QShowEvent* event)
{
    // Only a show made by the program, not one from the window system, loads the tasks, and only
    // while the list is still empty.
    QWidget::showEvent(event);
    if (!event->spontaneous() && m_search->tasks().size() == 0) {
        m_search->loadTasksIfEmpty(m_context.prompts.messages);
        m_taskModel->refresh();
    }
}

void DirectoryPage::haltAll()
{
    // The launchers stop before the search halts, so no parser is started on a slot that is
    // ending.
    for (QTimer* launcher : m_launchers)
        launcher->stop();
    m_search->haltAll();
}

std::optional<std::size_t> DirectoryPage::selectedRow() const
{
    const QModelIndexList rows = m_taskView->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    // Single selection leaves at most one row, so the first row is the selection.
    return static_cast<std::size_t>(rows.front().row());
}

int DirectoryPage::visibleSlot() const
{
    for (int s = 1; s <= kSlots; ++s) {
        // isHidden tests the view's own flag, so the answer holds even while the page itself is
        // hidden.
        if (!m_recordViews[static_cast<std::size_t>(s - 1)]->isHidden())
            return s;
    }
    return 0;
}

void DirectoryPage::applyButtons()
{
    const auto row = selectedRow();
    if (!row) {
        // No task selected (the last one deleted, say): nothing to start, pause or stop.
        for (QPushButton* b : {m_startButton, m_pauseButton, m_stopButton})
            b->setEnabled(false);
        return;
    }
    // The status is stored so that tick can tell when a worker changes it later.
    m_seenStatus = m_search->tasks().cell(*row, DirectoryTask::Status);
    const DirectoryButtons buttons = buttonsForStatus(m_seenStatus);
    // A start empties the records an export may be writing.
    m_startButton->setEnabled(buttons.start && !m_search->exporting(static_cast<int>(*row) + 1));
    m_pauseButton->setEnabled(buttons.pause);
    m_stopButton->setEnabled(buttons.stop);
}

void DirectoryPage::taskSelected()
{
    const auto row = selectedRow();
    // A cleared selection leaves the buttons and the shown list as they were.
    if (!row)
        return;
    applyButtons();
    for (int s = 1; s <= kSlots; ++s)
        m_recordViews[static_cast<std::size_t>(s - 1)]->setVisible(s == static_cast<int>(*row) + 1);
}

void DirectoryPage::tick()
{
    // Every model refreshes on each tick, including those of lists that are not shown, so a list
    // is current when it is selected.
    m_taskModel->refresh();
    for (DirectoryRecordModel* model : m_recordModels)
        model->refresh();
    if (const int s = visibleSlot()) {
        const QString url = QString::fromStdString(m_search->slot(s).lastFetchedUrl());
        // The text is set only when the URL changed, so the hidden edit is not rewritten ten times
        // a second.
        if (url != m_lastUrl->text())
            m_lastUrl->setText(url);
    }
    // The buttons follow a status the workers changed (paused, completed), except while a
    // stop waits out its grace, when they stay as the stop left them.
    if (const auto row = selectedRow(); row && *row < DirectoryTaskList::kMaxTasks) {
        const std::string status = m_search->tasks().cell(*row, DirectoryTask::Status);
        if (status != m_seenStatus && !m_search->slot(static_cast<int>(*row) + 1).stopPending())
            applyButtons();
    }
    // A run that reaches nothing has no network or no proxy, not no data: said once a run.
    for (int s = 1; s <= kSlots; ++s) {
        bool& told = m_toldUnreached[static_cast<std::size_t>(s - 1)];
        const DirectorySlot& slot = m_search->slot(s);
        if (told || !slot.running())
            continue;
        if (const auto unreached = slot.cannotConnect()) {
            told = true; // before the box, whose loop ticks on
            m_context.prompts.messages.show(unreachableMessage(unreached->url, unreached->proxy),
                                            MessageIcon::Information);
        }
    }
}

void DirectoryPage::newTask()
{
    if (!m_search->mayAddTask(m_context.prompts.messages))
        return;
    // The dialog runs modally, and a task is added only if the dialog created one; cancelling
    // leaves the list unchanged.
    DirectoryTaskDialog dialog(m_context, m_search->hosts(), m_timing.fetch, this);
    dialog.exec();
    if (dialog.createdTask()) {
        m_search->addTask(*dialog.createdTask());
        m_taskModel->refresh();
    }
}

void DirectoryPage::deleteTask()
{
    const auto row = selectedRow();
    if (!m_search->deleteTask(row, m_context.prompts.messages))
        return;
    // `*row` is read only after deleteTask accepted the row.
    m_taskModel->taskRemoved(static_cast<int>(*row));
    applyButtons();
}

void DirectoryPage::startTask()
{
    const auto row = selectedRow();
    if (!row || *row >= DirectoryTaskList::kMaxTasks)
        return;
    // The buttons take their running state before start, which can show message boxes while the
    // page keeps receiving events.
    m_startButton->setEnabled(false);
    m_stopButton->setEnabled(true);
    m_pauseButton->setEnabled(true);
    if (!m_search->start(row, m_context.prompts.messages)) {
        // A refused start puts the buttons back from the task's status.
        applyButtons();
        return;
    }
    m_toldUnreached[*row] = false;
    // Recording "searching" now stops the next tick from treating the new status as a change and
    // re-applying the buttons.
    m_seenStatus = kStatusSearching;
    m_launchers[*row]->start();
    // Ticking at once shows the new status without waiting up to 100 ms.
    tick();
}

void DirectoryPage::pauseTask()
{
    const auto row = selectedRow();
    if (!m_search->pause(row))
        return;
    // After a pause only 开始 is offered.
    m_startButton->setEnabled(true);
    m_stopButton->setEnabled(false);
    m_pauseButton->setEnabled(false);
}

void DirectoryPage::stopTask()
{
    const auto row = selectedRow();
    const auto ticket = m_search->stop(row);
    if (!ticket)
        return;
    for (QPushButton* b : {m_startButton, m_stopButton, m_pauseButton})
        b->setEnabled(false);
    // The stopped row is captured because the selection may change during the grace period.
    const std::size_t stopped = *row;
    QTimer::singleShot(m_timing.stopGrace, this, [this, stopped, ticket = *ticket] {
        m_search->completeStop(stopped, ticket);
        m_taskModel->refresh();
        applyButtons();
    });
}

void DirectoryPage::exportRecords()
{
    const int s = visibleSlot();
    // Only one export runs at a time, and a hidden page with no visible list has nothing to
    // export.
    if (s == 0 || m_exporting)
        return;
    DirectorySearch::ExportResult result;
    const auto job = m_search->prepareExport(s, selectedRow(), m_context.prompts.messages,
                                             m_context.prompts.files,
                                             m_context.programDir.path().string(), result);
    if (result.stoppedTask)
        applyButtons(); // its parser launcher stops by itself at its next tick
    m_taskModel->refresh();
    // With no job, nothing is to be written and the page stays as it is.
    if (!job)
        return;
    // The workbook is written on a worker, the bar kept up to date by a timer; the list's
    // records stay where they are meanwhile (清空数据 waits for the export).
    m_exporting = true;
    m_exportButton->setEnabled(false);
    // Each export gets a new progress object, shared with the worker so that it lasts as long as
    // the write that fills it.
    m_exportProgress = std::make_shared<AtomicProgress>();
    // A range of 0 to 0 makes Qt show a busy bar until the timer learns the maximum.
    m_progress->setRange(0, 0);
    m_progress->setValue(0);
    m_progress->setVisible(true);
    m_exportTimer->start();
    m_exportWorker.run(
        [search = m_search.get(), job = *job, progress = m_exportProgress](std::stop_token stop) {
            return search->writeExport(job, *progress, stop);
        },
        [this, job = *job](bool written) {
            // exportEnded comes before endExport because endExport's applyButtons asks exporting()
            // to decide whether the task's 开始 may come back.
            m_search->exportEnded(job);
            endExport();
            DirectorySearch::ExportResult finished;
            m_search->finishExport(job, written, m_context.prompts.messages, finished);
            m_taskModel->refresh();
        },
        [this, job = *job](std::exception_ptr error) {
            m_search->exportEnded(job);
            endExport();
            // A failed write still restores the page before it reports the error.
            showRuntimeError(m_context.prompts.messages, error);
        });
    applyButtons(); // 开始 waits for the export of its task
}

void DirectoryPage::endExport()
{
    m_exportTimer->stop();
    m_progress->setVisible(false);
    m_exporting = false;
    m_exportButton->setEnabled(true);
    // The buttons are re-decided now that this task is no longer exporting.
    applyButtons();
}

void DirectoryPage::clearShownRecords()
{
    // The records stay in place while the export reads them.
    if (m_exporting)
        return;
    if (const int s = visibleSlot()) {
        m_search->clearRecords(s);
        // Refreshing at once shows the cleared list without waiting for the next tick.
        m_recordModels[static_cast<std::size_t>(s - 1)]->refresh();
    }
}

} // namespace qorvane
