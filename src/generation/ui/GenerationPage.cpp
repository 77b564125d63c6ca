#include "generation/ui/GenerationPage.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "base/ui/Controls.h"
#include "base/ui/QtPrompts.h"
#include "base/ui/RowListView.h"
#include "base/ui/Stretch.h"
#include "generation/GenerationMemory.h"
#include "generation/GenerationRun.h"
#include "generation/Segment.h"
#include "generation/ui/SegmentInputDialog.h"
#include "generation/ui/SegmentPickerDialog.h"
#include "numbers/ListCountText.h"
#include "numbers/NumberListModel.h"
#include "processing/ExportSource.h"
#include "processing/ui/ExportGroup.h"

namespace qorvane {
namespace {

using controls::makeButton;
using controls::text;

constexpr int kProgressIntervalMs = 50;

} // namespace

GenerationPage::GenerationPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(text("生成手机号码"));

    auto* type = makeButton(this, "按钮31", "输入段号", QRect(24, 16, 80, 24));
    connect(type, &QPushButton::clicked, this, &GenerationPage::typeSegment);
    auto* pick = makeButton(this, "按钮32", "导入段号", QRect(136, 16, 80, 24));
    connect(pick, &QPushButton::clicked, this, &GenerationPage::pickSegments);
    auto* clear = makeButton(this, "按钮44", "清空", QRect(256, 16, 80, 24));
    connect(clear, &QPushButton::clicked, this, &GenerationPage::clearList);

    // The generated list keeps the order of generation: its sorted mode stays off.
    m_model = new NumberListModel(this);
    m_list = new RowListView(this);
    m_list->setObjectName(text("列表框4"));
    m_list->setGeometry(6, 46, 720, 240);
    m_list->setModel(m_model);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(text("标签14"));
    m_countLabel->setGeometry(6, 286, 480, 16);
    showCount();

    // The bar leaves room at its right for the stop button.
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(text("进度条4"));
    m_progressBar->setGeometry(6, 310, 648, 32);
    m_progressBar->setValue(0);
    m_progress = std::make_unique<QtProgress>(m_progressBar);
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(kProgressIntervalMs);
    connect(m_progressTimer, &QTimer::timeout, this, &GenerationPage::showProgress);

    m_stopButton = makeButton(this, "停止生成", "停止", QRect(662, 310, 64, 32));
    m_stopButton->setShortcut(QKeySequence(Qt::Key_Escape)); // only while it is enabled and shown
    m_stopButton->setEnabled(false);
    connect(m_stopButton, &QPushButton::clicked, this, &GenerationPage::stopGeneration);

    buildExportGroup();

    // A larger window gives its room to the list; what lies below it moves down.
    (new Stretch(this, kPageDesignSize))
        ->add(m_list, follow::kGrow)
        .add(m_countLabel, follow::kDown)
        .add(m_progressBar, follow::kDownWiden)
        .add(m_stopButton, follow::kRightDown)
        .add(findChild<QGroupBox*>(text("分组框2")), follow::kDownWiden);
}

GenerationPage::~GenerationPage()
{
    m_run.reset();    // stops and joins the worker while the page is whole
    delete m_exports; // an export reads the list in place: joined while the list is there
}

void GenerationPage::buildExportGroup()
{
    auto* group = new QGroupBox(text("导出号码"), this);
    group->setObjectName(text("分组框2"));
    group->setGeometry(6, 352, 720, 56);
    ExportButtons buttons;
    buttons.prefix = makeButton(group, "按钮33", "按号码段导出", QRect(24, 24, 80, 20));
    buttons.repeat = makeButton(group, "按钮34", "按重复次数导出", QRect(128, 24, 96, 20));
    buttons.region = makeButton(group, "按钮35", "按地区分类导出", QRect(248, 24, 96, 20));
    buttons.type = makeButton(group, "按钮36", "按运营商导出", QRect(376, 24, 80, 20));
    buttons.batches = makeButton(group, "按钮37", "分类导出号码", QRect(480, 24, 80, 20));
    buttons.all = makeButton(group, "按钮38", "导出全部号码", QRect(584, 24, 80, 20));
    buttons.stop = m_stopButton;
    m_exports = new ExportGroup(m_context, this, buttons, m_progressBar, [this] {
        return ExportTarget{m_model, ExportSource::generatedList(),
                            [this](const std::string& label) {
                                m_countLabel->setText(QString::fromStdString(label));
                            }};
    });
    m_exports->setBusyCheck([this] { return isGenerating(); });
}

bool GenerationPage::isBusy() const
{
    return isGenerating() || m_exports->isBusy();
}

void GenerationPage::typeSegment()
{
    if (isBusy())
        return;
    SegmentInputDialog dialog(m_context.prompts.messages, this);
    dialog.exec();
    if (dialog.segment().empty())
        return;
    generate({dialog.segment()});
}

void GenerationPage::pickSegments()
{
    if (isBusy())
        return;
    std::vector<std::string> picked;
    {
        SegmentPickerDialog picker(m_context, this);
        picker.exec();
        picked = picker.pickedSegments();
    }
    if (picked.empty())
        return;
    generate(std::move(picked));
}

void GenerationPage::clearList()
{
    if (isBusy())
        return;
    m_model->clear();
    showCount();
}

void GenerationPage::generate(std::vector<std::string> segments)
{
    const std::string refusal = generationMemoryRefusal(
        segments.size(), m_memoryProbe ? m_memoryProbe() : availableMemory());
    if (!refusal.empty()) {
        m_context.prompts.messages.show(refusal, MessageIcon::Information);
        return;
    }
    m_sizeBefore = m_model->list().size();
    m_appendFailed = false;
    try {
        // Address space for the whole run: the list then grows into it chunk by chunk.
        m_model->reserve(m_sizeBefore + segments.size() * kNumbersPerSegment);
    } catch (const std::bad_alloc&) {
        m_context.prompts.messages.show(kOutOfMemoryText, MessageIcon::Information);
        return;
    }
    m_freeze.freeze(this);
    m_run = std::make_unique<GenerationRun>(std::move(segments), [this] {
        // On the worker: the page takes the numbers over on its own thread.
        QMetaObject::invokeMethod(this, &GenerationPage::takeGenerated, Qt::QueuedConnection);
    });
    m_stopButton->setEnabled(true);
    m_progress->setMaximum(static_cast<std::int64_t>(m_run->total()));
    m_progress->setPosition(0);
    m_progressTimer->start();
}

void GenerationPage::stopGeneration()
{
    if (m_run)
        m_run->stop();
}

void GenerationPage::showProgress()
{
    if (m_run)
        m_progress->setPosition(static_cast<std::int64_t>(m_run->generated()));
}

void GenerationPage::takeGenerated()
{
    if (!m_run)
        return;
    // A chunk is only checked once the worker has made it: seeing the end first means nothing
    // is left behind it.
    const bool finished = m_run->finished();
    // Until the end is in sight, no more than may wait at once: each one taken lets the worker
    // make the next, and the page must get back to its events (a stop click) in between. Every
    // chunk posts its own call, so none is left behind.
    std::size_t taken = 0;
    while (finished || taken < GenerationRun::kWaitingChunks) {
        std::optional<NumberList> chunk = m_run->takeChunk();
        if (!chunk)
            break;
        ++taken;
        if (m_run->stopRequested() || m_appendFailed)
            continue; // the list goes back to its old size anyway
        try {
            m_model->addAll(std::move(*chunk));
        } catch (const std::bad_alloc&) {
            m_appendFailed = true;
            m_run->stop();
        }
    }
    showCount();
    if (finished)
        finishGeneration();
}

void GenerationPage::finishGeneration()
{
    m_progressTimer->stop();
    const bool completed = m_run->completed() && !m_appendFailed;
    const bool outOfMemory = m_run->ranOutOfMemory() || m_appendFailed;
    m_run.reset(); // the worker has made its last call: at most a moment's wait
    if (!completed)
        m_model->truncate(m_sizeBefore); // stopped or refused: the list as it was
    if (outOfMemory)
        m_context.prompts.messages.show(kOutOfMemoryText, MessageIcon::Information);
    m_stopButton->setEnabled(false);
    m_progress->setPosition(0);
    showCount();
    m_freeze.thaw();
    emit generationFinished();
}

void GenerationPage::showCount()
{
    m_countLabel->setText(
        QString::fromStdString(listCountText(CountedList::Original, m_model->list().size())));
}

} // namespace qorvane
