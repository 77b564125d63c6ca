/*
 * Runs the exports of one page. Each mode button calls start(), which checks the list on the UI
 * thread, asks the mode's dialog and a save path, opens the region database when needed, freezes
 * the page's buttons and hands runExport to m_worker. The worker's result goes to finish(), which
 * takes the exported numbers out for consuming modes, or its exception goes to fail(). Both call
 * settle() and emit finished(). A timer copies the shared AtomicProgress, which the worker writes,
 * onto the bar.
 */
#include "processing/ui/ExportGroup.h"

#include <QAbstractButton>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>

#include "base/AtomicProgress.h"
#include "base/ErrorReport.h"
#include "base/ui/QtPrompts.h"
#include "db/DataMdb.h"
#include "numbers/NumberListModel.h"
#include "processing/ClassificationRegions.h"
#include "processing/ListOperations.h"
#include "processing/NumberExport.h"
#include "processing/ui/BatchExportDialog.h"
#include "processing/ui/PrefixExportDialog.h"
#include "processing/ui/TypeCriterionDialog.h"

namespace qorvane {
namespace {

// How often the bar is refreshed from the worker's progress while an export runs.
constexpr int kProgressIntervalMs = 50;

} // namespace

ExportGroup::ExportGroup(AppContext& context, QWidget* page, const ExportButtons& buttons,
                         QProgressBar* progressBar, std::function<ExportTarget()> target)
    : QObject(page)
    , m_context(context)
    , m_page(page)
    , m_bar(progressBar)
    , m_target(std::move(target))
    , m_progress(std::make_shared<AtomicProgress>())
    , m_barProgress(std::make_unique<QtProgress>(progressBar))
{
    setObjectName(QStringLiteral("exportGroup"));
    m_timer = new QTimer(this);
    m_timer->setInterval(kProgressIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &ExportGroup::showProgress);

    // A null button is skipped, so a page can leave any mode unconnected.
    const std::pair<QAbstractButton*, ExportMode> modes[] = {
        {buttons.all, ExportMode::All},       {buttons.batches, ExportMode::Batches},
        {buttons.prefix, ExportMode::Prefix}, {buttons.repeat, ExportMode::Repeat},
        {buttons.region, ExportMode::Region}, {buttons.type, ExportMode::Type},
    };
    for (auto [button, mode] : modes) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, [this, mode = mode] { start(mode); });
    }
    m_stop = buttons.stop;
    if (m_stop) {
        // Clicks while idle do nothing; while busy they only ask the worker to stop.
        connect(m_stop, &QAbstractButton::clicked, this, [this] {
            if (m_busy)
                m_worker.requestStop();
        });
    }
}

// An export still writing stops at its next block; the file being written goes.
ExportGroup::~ExportGroup() = default;

void ExportGroup::start(ExportMode mode)
{
    // Ignores clicks during an export and while the page's other work runs on its lists.
    if (m_busy || (m_otherWork && m_otherWork()))
        return;
    // The target is asked at click time, so the list exported is whichever one the page names now.
    ExportTarget target = m_target();
    if (!target.model)
        return;
    MessageBox& messages = m_context.prompts.messages;
    const NumberList& list = target.model->list();
    if (list.empty()) {
        // An empty list ends here with a message, before any dialog; "All" has a message of its
        // own.
        messages.show(mode == ExportMode::All ? target.source.emptyMessageForAll
                                              : target.source.emptyMessage,
                      MessageIcon::Information);
        return;
    }

    ExportRequest request;
    request.mode = mode;
    request.progressInHundreds = target.source.progressInHundreds;
    if (mode == ExportMode::Batches) {
        auto choice = BatchExportDialog::ask(messages, m_page);
        if (!choice)
            return;
        request.batchSize = choice->batchSize;
        request.autoBatch = choice->autoBatch;
    } else if (mode == ExportMode::Prefix) {
        auto length = PrefixExportDialog::ask(m_page);
        // A length of 0, from an empty box or "0", counts as a cancel.
        if (!length || *length == 0)
            return;
        request.prefixLength = *length;
    } else if (mode == ExportMode::Type) {
        auto type = TypeCriterionDialog::ask(messages, m_page);
        if (!type)
            return;
        request.type = *type;
    }
    // An empty path means the save dialog was cancelled.
    const std::string path = m_context.prompts.files.saveFile(textFileFilter());
    if (path.empty())
        return;
    request.base = exportBaseName(path);

    std::shared_ptr<Database> db;
    // Only region exports need the database. It is opened here, before the freeze, so a failure
    // leaves the page untouched, and it is moved into a shared_ptr that the worker lambda keeps
    // alive.
    if (mode == ExportMode::Region) {
        Database opened = openDataMdb(m_context.programDir, messages);
        if (!opened.isOpen())
            return;
        db = std::make_shared<Database>(std::move(opened));
    }

    // Remembers the target, so finish() changes the list that was exported even if the page now
    // names another one.
    m_busy = true;
    m_running = target;
    m_freeze.freeze(m_page, m_stop);
    // The worker reads the list in place: nothing changes it while the page's buttons are
    // disabled, and the page joins the worker before its lists go.
    const NumberList* shown = &list;
    // A maximum of 0 lets the bar run on its own until the export sets its size.
    m_progress->setMaximum(0);
    m_progress->setPosition(0);
    m_timer->start();
    m_worker.run(
        [request, shown, rules = m_context.rules, db, progress = m_progress](std::stop_token stop) {
            // The regions are built on the worker thread from the database opened above.
            std::optional<ClassificationRegions> regions;
            if (db)
                regions.emplace(*db);
            return runExport(*shown, request, rules, regions ? &*regions : nullptr, progress.get(),
                             stop);
        },
        [this, request, count = list.size()](ExportResult result) {
            finish(request, std::move(result), count);
        },
        [this](std::exception_ptr error) { fail(std::move(error)); });
}

void ExportGroup::finish(const ExportRequest& request, ExportResult result,
                         std::size_t countAtStart)
{
    // Only consuming modes remove numbers, and they do it through m_running, the list read at
    // start.
    if (request.consumes() && m_running.model) {
        m_running.model->changeAll([&](NumberList& l) { removeExported(l, result); });
        if (m_running.setCountLabel)
            m_running.setCountLabel(m_running.source.countText(m_running.model->list().size()));
    }
    // Settles before reporting, so the page's buttons are enabled again before the report's
    // message appears.
    settle();
    reportExport(request, result, countAtStart, m_context.prompts.messages);
    emit finished();
}

void ExportGroup::fail(std::exception_ptr error)
{
    // What the export did is unknown, so the list keeps every number and nothing is reported
    // as written: the error is the only message.
    settle();
    showRuntimeError(m_context.prompts.messages, std::move(error));
    emit finished();
}

void ExportGroup::settle()
{
    m_timer->stop();
    // A range of 0 would leave the bar moving on its own.
    m_barProgress->setMaximum(1);
    m_barProgress->setPosition(0);
    // With -1, the next showProgress() always sends the maximum to the bar again.
    m_shownMaximum = -1;
    m_running = {};
    m_freeze.thaw();
    m_busy = false;
}

void ExportGroup::showProgress()
{
    const std::int64_t maximum = m_progress->maximum();
    // The bar's maximum is sent only when the worker's maximum changes; m_shownMaximum holds the
    // last value sent.
    if (maximum != m_shownMaximum) {
        m_barProgress->setMaximum(maximum);
        m_shownMaximum = maximum;
    }
    m_barProgress->setPosition(m_progress->position());
}

} // namespace qorvane
