/*
 * Builds the import page's widgets and runs its long jobs on two PageWorker threads: m_worker for
 * imports and duplicate removal, m_exportWorker for writing the export file. Each import or
 * duplicate removal goes through runBusy, which disables the six list-changing buttons through
 * setBusy, runs the work against m_workProgress and hands its result to a handler that commits it
 * to the model, or drops it when stopped. An export has its own flag, progress, button and worker,
 * and exportAll does not check m_busy, so it can run beside an import. A timer polls whichever
 * AtomicProgress is active and mirrors it on the bar; showProgress stops the timer once neither
 * job runs.
 */
#include "import/ui/ImportPage.h"

#include <algorithm>
#include <climits>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "base/ErrorReport.h"
#include "base/StoppableProgress.h"
#include "base/ui/Controls.h"
#include "base/ui/RowListView.h"
#include "base/ui/Stretch.h"
#include "numbers/ListCountText.h"
#include "numbers/NumberListModel.h"
#include "processing/ListOperations.h"

namespace qorvane {
namespace {

using controls::makeButton;

// The workers only write atomic counters; the bar reads them at this period instead of on every
// step.
constexpr int kProgressIntervalMs = 100;

} // namespace

ImportPage::ImportPage(AppContext& context, QWidget* parent, ImportPageWork work)
    : QWidget(parent)
    , m_context(context)
    , m_work(std::move(work))
{
    setObjectName(QStringLiteral("从文件提起号码"));

    auto* clipboard =
        makeButton(this, "直接从剪切板提起", "直接从剪切板提取号码", {24, 8, 144, 24});
    auto* text = makeButton(this, "从文本文件", "从文本文件提取", {208, 8, 144, 24});
    auto* excel = makeButton(this, "从Excel文件", "从Excel文件提取", {384, 8, 144, 24});
    auto* word = makeButton(this, "从Word文件", "从Word文件提取", {560, 8, 144, 24});
    auto* dedupe = makeButton(this, "去除重复", "去除重复", {24, 48, 144, 24});
    auto* clear = makeButton(this, "从Access提起1", "清空号码", {208, 48, 144, 24});
    // The export and stop buttons are kept out of this set: export has its own state, and stop is
    // enabled exactly while busy.
    m_busyButtons = {clipboard, text, excel, word, dedupe, clear};

    m_model = new NumberListModel(this);
    m_view = new RowListView(this);
    m_view->setObjectName(QStringLiteral("显示导入号码"));
    m_view->setGeometry(22, 78, 688, 232);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setModel(m_model);

    m_label = new QLabel(QString::fromStdString(listCountText(CountedList::Original, 0)), this);
    m_label->setObjectName(QStringLiteral("标签1"));
    m_label->setGeometry(20, 310, 560, 24);

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("进度条2"));
    m_progressBar->setGeometry(22, 342, 432, 24);
    // A 0..100 range at value 0 is the idle look; showProgress restores it when nothing runs.
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);

    m_exportButton = makeButton(this, "导出全部导入号码", "导出全部号码", {468, 336, 108, 30});
    m_stopButton = makeButton(this, "停止导入", "停止", {588, 336, 64, 30});
    m_stopButton->setShortcut(QKeySequence(Qt::Key_Escape)); // only while it is enabled and shown
    // setBusy(true) enables it and setBusy(false) disables it again.
    m_stopButton->setEnabled(false);

    // A larger window gives its room to the list; what lies below it moves down.
    (new Stretch(this, kPageDesignSize))
        ->add(m_view, follow::kGrow)
        .add(m_label, follow::kDown)
        .add(m_progressBar, follow::kDownWiden)
        .add(m_exportButton, follow::kRightDown)
        .add(m_stopButton, follow::kRightDown);

    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(kProgressIntervalMs);
    connect(m_progressTimer, &QTimer::timeout, this, &ImportPage::showProgress);

    connect(clipboard, &QPushButton::clicked, this, &ImportPage::importClipboard);
    connect(text, &QPushButton::clicked, this, [this] { importFile(ImportSource::Text); });
    connect(excel, &QPushButton::clicked, this, [this] { importFile(ImportSource::Excel); });
    connect(word, &QPushButton::clicked, this, [this] { importFile(ImportSource::Word); });
    connect(dedupe, &QPushButton::clicked, this, &ImportPage::removeDuplicates);
    connect(clear, &QPushButton::clicked, this, &ImportPage::clearList);
    connect(m_exportButton, &QPushButton::clicked, this, &ImportPage::exportAll);
    connect(m_stopButton, &QPushButton::clicked, this, &ImportPage::stopWork);
}

// A running import stops at its next piece; its result is dropped with the page.
ImportPage::~ImportPage() = default;

const NumberList& ImportPage::list() const
{
    return m_model->list();
}

template <typename Result>
void ImportPage::runBusy(std::function<Result(Progress&, std::stop_token)> work,
                         std::function<void(Result)> done)
{
    setBusy(true);
    m_worker.run(
        [this, work = std::move(work)](std::stop_token stop) {
            // The work writes m_workProgress from the worker thread while showProgress reads it on
            // the UI thread through the timer.
            Result result = work(m_workProgress, stop);
            // Checked after the work returns, so a work function that returns early on a stop
            // still has its partial result thrown away and `done` never sees it.
            if (stop.stop_requested())
                throw WorkStopped(); // whatever it made goes: the list stays as it was
            return result;
        },
        // The buttons come back first, so that a handler that fails leaves no page stuck busy.
        [this, done = std::move(done)](Result result) {
            setBusy(false);
            done(std::move(result));
        },
        [this](std::exception_ptr error) {
            setBusy(false); // the list stays as it was
            // A stop arrives here as WorkStopped and ends silently; any other exception is shown.
            if (!isWorkStopped(error))
                showRuntimeError(m_context.prompts.messages, error);
        });
}

// Disables the stop button at once, so a second press or Escape does nothing more; the busy state
// itself ends only when the worker's handler calls setBusy(false).
void ImportPage::stopWork()
{
    if (m_busy)
        m_worker.requestStop();
    m_stopButton->setEnabled(false);
}

void ImportPage::importFile(ImportSource source)
{
    if (m_busy)
        return;
    const std::string path = m_context.prompts.files.openFile(importFilters(source));
    // An empty path means the dialog was cancelled, and nothing starts.
    if (path.empty())
        return;
    const ImportFormat format = importFormatFor(source, path);
    // The rule as the settings stand now: a confirmed change applies from the next import.
    const RecognitionRule rule = RecognitionRule::fromRules(m_context.rules);
    runBusy<ImportResult>(
        [path, format, rule, import = m_work.importFile](Progress& progress, std::stop_token stop) {
            return import(path, format, rule, progress, std::move(stop));
        },
        [this, path](ImportResult result) { finishImport(std::move(result), path); });
}

void ImportPage::importClipboard()
{
    if (m_busy)
        return;
    // The clipboard is read here, on the UI thread; only the scan runs on the worker.
    auto text = std::make_shared<std::string>(m_context.prompts.clipboard.text());
    const RecognitionRule rule = RecognitionRule::fromRules(m_context.rules);
    runBusy<ImportResult>(
        [text, rule, import = m_work.importText](Progress& progress, std::stop_token stop) {
            return import(*text, rule, progress, std::move(stop));
        },
        [this](ImportResult result) { finishImport(std::move(result), {}); });
}

// `path` is empty for a clipboard import. On an error nothing is added; on success the numbers are
// appended to the list, not swapped in.
void ImportPage::finishImport(ImportResult result, const std::string& path)
{
    if (result.error != ImportError::None) {
        m_context.prompts.messages.show(importErrorMessage(result.error, path),
                                        MessageIcon::Information);
        return;
    }
    m_model->addAll(std::move(result.numbers));
    refreshLabel();
}

void ImportPage::removeDuplicates()
{
    if (m_busy)
        return;
    if (list().empty()) {
        m_context.prompts.messages.show("没原始手机号！", MessageIcon::Information);
        return;
    }
    // The worker de-duplicates a copy; the six buttons that could change the list wait.
    auto copy = std::make_shared<NumberList>(list());
    runBusy<NumberList>(
        [copy](Progress& progress, std::stop_token) {
            // With no maximum, showProgress sets the bar's range to 0..0, which a QProgressBar
            // shows as a busy indicator, since this step reports no progress of its own.
            progress.setMaximum(0);
            copy->removeDuplicates();
            progress.setPosition(0);
            // The copy is held only by this lambda, so moving out of it leaves nothing that still
            // needs it.
            return std::move(*copy);
        },
        [this](NumberList result) {
            // The de-duplicated copy replaces the whole list; since the six buttons were disabled,
            // the list cannot have changed in the meantime.
            m_model->setList(std::move(result));
            refreshLabel();
        });
}

void ImportPage::clearList()
{
    if (m_busy)
        return;
    // Runs directly on the UI thread; no worker is involved.
    m_model->clear();
    refreshLabel();
}

void ImportPage::exportAll()
{
    // Only a second export is refused; the list copied below is the list as it stands at this
    // press.
    if (m_exporting)
        return;
    if (list().empty()) {
        m_context.prompts.messages.show("没有数据要导出！");
        return;
    }
    const std::string chosen = m_context.prompts.files.saveFile({{"文本文件", "*.txt"}});
    if (chosen.empty())
        return;
    const std::filesystem::path path = exportFileName(chosen);
    auto copy = std::make_shared<NumberList>(list());
    m_exporting = true;
    m_exportButton->setEnabled(false);
    // The write reports no steps, so the bar shows a busy indicator unless an import is running,
    // in which case the import's progress is shown.
    m_exportProgress.setMaximum(0);
    m_progressTimer->start();
    m_exportWorker.run(
        [this, copy, path, write = m_work.writeFile](std::stop_token) {
            // Written to a temporary name and renamed into place: a failure leaves no half file
            // and is never reported as success.
            const bool written = write(path, *copy);
            m_exportProgress.setPosition(0);
            return written;
        },
        [this, count = copy->size(), path](bool written) {
            // The button comes back before the message, in the same order as runBusy's handlers.
            endExport();
            if (written)
                m_context.prompts.messages.show("成功导出" + std::to_string(count) + "条手机号！");
            else
                m_context.prompts.messages.show(writeFailedMessage(path.string()),
                                                MessageIcon::Information);
        },
        [this](std::exception_ptr error) {
            endExport();
            showRuntimeError(m_context.prompts.messages, error);
        });
}

void ImportPage::endExport()
{
    m_exporting = false;
    m_exportButton->setEnabled(true);
    // Resets the bar when no import runs; if one does, the bar goes on showing m_workProgress.
    showProgress();
}

void ImportPage::setBusy(bool busy)
{
    m_busy = busy;
    for (QPushButton* button : m_busyButtons)
        button->setEnabled(!busy);
    m_stopButton->setEnabled(busy);
    if (busy) {
        // Cleared before the timer starts, so the first tick does not show the previous job's
        // numbers.
        m_workProgress.setMaximum(0);
        m_workProgress.setPosition(0);
        m_progressTimer->start();
    }
    showProgress();
}

void ImportPage::showProgress()
{
    if (!m_busy && !m_exporting) {
        m_progressTimer->stop();
        m_progressBar->setRange(0, 100);
        m_progressBar->setValue(0);
        return;
    }
    // When an import and an export run at once, the import's progress is the one shown.
    const AtomicProgress& progress = m_busy ? m_workProgress : m_exportProgress;
    // Clamped to int for QProgressBar: a maximum of 3,000,000,000 becomes INT_MAX, and a negative
    // maximum gives the range 0..0.
    const auto maximum = static_cast<int>(std::min<std::int64_t>(progress.maximum(), INT_MAX));
    m_progressBar->setRange(0, std::max(maximum, 0));
    // The value is set only with a real range; the position is capped at the maximum, so a
    // position of 120 against a maximum of 100 shows 100.
    if (maximum > 0)
        m_progressBar->setValue(
            static_cast<int>(std::min<std::int64_t>(progress.position(), maximum)));
}

void ImportPage::refreshLabel()
{
    // Called after every change to the list, so the label always counts the list as it now stands.
    m_label->setText(QString::fromStdString(listCountText(CountedList::Original, list().size())));
}

} // namespace qorvane
