#include "processing/ui/ProcessingPage.h"

#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "base/ErrorReport.h"
#include "base/StoppableProgress.h"
#include "base/ui/Controls.h"
#include "base/ui/RowListView.h"
#include "base/ui/Stretch.h"
#include "numbers/ListCountText.h"
#include "numbers/ui/SettingsDialog.h"
#include "processing/ui/ExtractionSourceDialog.h"
#include "processing/ui/MoveColumns.h"
#include "processing/ui/ProcessingExports.h"

namespace qorvane {
namespace {

using controls::makeButton;
using controls::makeGroup;
using controls::makeLabel;
using controls::text;

constexpr int kProgressIntervalMs = 50;

} // namespace

ProcessingPage::ProcessingPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("处理重复号码"));

    // The bar leaves room at its right for the stop button.
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("进度条1"));
    m_progressBar->setGeometry(6, 550, 632, 24);
    m_progressBar->setValue(0);
    m_barProgress = std::make_unique<QtProgress>(m_progressBar);
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(kProgressIntervalMs);
    connect(m_progressTimer, &QTimer::timeout, this, &ProcessingPage::showProgress);
    m_stopButton = makeButton(this, "停止处理", "停止", QRect(646, 550, 64, 24));
    m_stopButton->setShortcut(QKeySequence(Qt::Key_Escape)); // only while it is enabled and shown
    m_stopButton->setEnabled(false);
    connect(m_stopButton, &QPushButton::clicked, this, &ProcessingPage::stopListJobs);

    buildOriginalGroup();
    buildTargetGroup();
    const MoveButtons moveButtons = buildMoveColumns();
    const ProcessingExportControls exportControls = buildExportGroup();

    // The shuffle's scratch list of the old design: kept as an invisible control only.
    auto* scratch = new QListView(this);
    scratch->setObjectName(QStringLiteral("列表框3"));
    scratch->setGeometry(288, 80, 72, 112);
    scratch->setVisible(false);

    auto* settings = makeButton(this, "按钮46", "系统设置", QRect(654, 6, 64, 24));
    connect(settings, &QPushButton::clicked, this, [this] {
        SettingsDialog dialog(m_context, this);
        dialog.exec();
    });

    // The moves and the export group, each in a class of its own over the controls above.
    new MoveColumns(m_context, *this, moveButtons);
    m_exports = attachProcessingExports(m_context, *this, exportControls);

    stretchWithWindow();
}

void ProcessingPage::stretchWithWindow()
{
    // A larger window gives its width to every row and its height to the two lists, half each;
    // the move columns spread across between them, the export group and the bar stay below.
    auto* stretch = new Stretch(this, kPageDesignSize);
    auto group = [this](const char* name) { return findChild<QGroupBox*>(text(name)); };
    stretch->add(group("原始号"), {0, 0, 1, 0.5})
        .add(group("目标号"), {0, 0.5, 1, 1})
        .add(group("分组框1"), follow::kDownWiden)
        .add(m_progressBar, follow::kDownWiden)
        .add(m_stopButton, follow::kRightDown)
        .add(findChild<QPushButton*>(text("按钮46")), follow::kRight);
    for (const char* name :
         {"标签8", "标签9", "标签10", "标签11", "标签12", "标签13", "标签16", "标签17", "按钮1",
          "按钮2", "按钮3", "按钮4", "按钮5", "按钮6", "按钮7", "按钮8"}) {
        QWidget* control = findChild<QWidget*>(text(name));
        const double across = control->x() / static_cast<double>(kPageDesignSize.width());
        stretch->add(control, {across, 0.5, across, 0.5});
    }
    // Inside each list's group the list takes the room; its label and buttons stay by it.
    for (ListSide side : {ListSide::Original, ListSide::Target}) {
        ListPane& p = pane(side);
        auto* inner = new Stretch(p.view->parentWidget(), p.view->parentWidget()->size());
        inner->add(p.view, follow::kGrow).add(p.label, follow::kDown);
        if (side == ListSide::Target) {
            for (QPushButton* button : p.buttons)
                inner->add(button, follow::kRightDown);
        }
    }
}

ProcessingPage::~ProcessingPage()
{
    // An export reads a list in place: it is stopped and joined while the lists are there. A
    // list worker still running finishes its copy; its result is dropped with the page.
    delete m_exports;
}

RowListView* ProcessingPage::makeListView(QWidget* parent, const char* name, QRect geometry,
                                          NumberListModel* model)
{
    auto* view = new RowListView(parent);
    view->setObjectName(text(name));
    view->setGeometry(geometry);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setModel(model);
    return view;
}

QPushButton* ProcessingPage::makeListButton(ListSide side, QWidget* parent, const char* name,
                                            const char* caption, QRect geometry, ListAction action)
{
    QPushButton* button = makeButton(parent, name, caption, geometry);
    connect(button, &QPushButton::clicked, this,
            [this, side, action] { clickListButton(side, action); });
    pane(side).buttons.push_back(button);
    return button;
}

void ProcessingPage::buildOriginalGroup()
{
    const ListSide side = ListSide::Original;
    QGroupBox* group = makeGroup(this, "原始号", "原始号码", QRect(6, 30, 720, 184));
    ListPane& p = pane(side);
    p.model = new NumberListModel(this);
    p.view = makeListView(group, "列表框1", QRect(8, 40, 704, 120), p.model);
    p.label = makeLabel(group, "标签6", "", QRect(8, 160, 576, 16));
    p.label->setText(QString::fromStdString(countWordingA(0)));

    struct Button {
        const char* name;
        const char* caption;
        int left;
        int width;
        ListAction action;
    };
    const Button buttons[] = {
        {"按钮9", "导入文件", 64, 64, ListAction::Import},
        {"按钮16", "提取号码", 136, 64, ListAction::Extract},
        {"按钮15", "号码排序", 208, 64, ListAction::Sort},
        {"按钮14", "号码乱序", 280, 64, ListAction::Shuffle},
        {"按钮13", "过滤号码", 352, 64, ListAction::Filter},
        {"按钮17", "消除重号", 424, 56, ListAction::RemoveDuplicates},
        {"按钮12", "复制号码", 488, 56, ListAction::Copy},
        {"按钮10", "清空号码", 552, 56, ListAction::Clear},
        {"按钮11", "清除非手机号", 616, 80, ListAction::RemoveNonMobile},
    };
    for (const auto& b : buttons)
        makeListButton(side, group, b.name, b.caption, QRect(b.left, 16, b.width, 20), b.action);
    controls::keepInsideFrame(group);
}

void ProcessingPage::buildTargetGroup()
{
    const ListSide side = ListSide::Target;
    QGroupBox* group = makeGroup(this, "目标号", "目标号码", QRect(8, 294, 718, 184));
    ListPane& p = pane(side);
    p.model = new NumberListModel(this);
    p.view = makeListView(group, "列表框2", QRect(8, 14, 704, 130), p.model);
    p.label = makeLabel(group, "标签7", "", QRect(8, 152, 566, 16));
    p.label->setText(QString::fromStdString(listCountText(CountedList::Target, 0)));

    struct Button {
        const char* name;
        const char* caption;
        int left;
        ListAction action;
    };
    const Button buttons[] = {
        {"按钮23", "号码排序", 280, ListAction::Sort},
        {"按钮22", "号码乱序", 352, ListAction::Shuffle},
        {"按钮21", "过滤号码", 424, ListAction::Filter},
        {"按钮20", "消除重号", 496, ListAction::RemoveDuplicates},
        {"按钮18", "复制号码", 568, ListAction::Copy},
        {"按钮19", "清空号码", 640, ListAction::Clear},
    };
    for (const auto& b : buttons)
        makeListButton(side, group, b.name, b.caption, QRect(b.left, 152, 64, 20), b.action);
    controls::keepInsideFrame(group);
}

MoveButtons ProcessingPage::buildMoveColumns()
{
    // The move columns between the two lists, with their names and captions; MoveColumns
    // connects to the buttons returned.
    struct Column {
        const char* titleName;
        const char* title;
        QRect titleGeometry;
        const char* upName;
        QRect up;
        const char* downName;
        QRect down;
        MoveButtonPair MoveButtons::*pair;
    };
    const Column columns[] = {
        {"标签8", "按号码数值", QRect(22, 222, 72, 16), "按钮1", QRect(24, 240, 64, 24), "按钮2",
         QRect(24, 264, 64, 24), &MoveButtons::digits},
        {"标签9", "按组合特征", QRect(192, 224, 72, 16), "按钮4", QRect(194, 242, 64, 24), "按钮3",
         QRect(194, 266, 64, 24), &MoveButtons::combination},
        {"标签10", "按号码类型", QRect(376, 224, 72, 16), "按钮6", QRect(378, 242, 64, 24), "按钮5",
         QRect(378, 266, 64, 24), &MoveButtons::type},
        {"标签11", "全部号码", QRect(560, 224, 72, 16), "按钮8", QRect(562, 242, 64, 24), "按钮7",
         QRect(562, 266, 64, 24), &MoveButtons::all},
    };
    MoveButtons made;
    for (const auto& c : columns) {
        makeLabel(this, c.titleName, c.title, c.titleGeometry);
        (made.*c.pair).up = makeButton(this, c.upName, "↑↑↑", c.up);
        (made.*c.pair).down = makeButton(this, c.downName, "↓↓↓", c.down);
    }
    struct Glyph {
        const char* name;
        const char* caption;
        QRect geometry;
    };
    const Glyph glyphs[] = {
        {"标签12", "号", QRect(110, 222, 64, 64)},
        {"标签13", "码", QRect(288, 224, 64, 64)},
        {"标签16", "移", QRect(472, 224, 64, 64)},
        {"标签17", "动", QRect(656, 224, 64, 64)},
    };
    for (const auto& g : glyphs) {
        QLabel* label = makeLabel(this, g.name, g.caption, g.geometry);
        QFont font = label->font();
        font.setPixelSize(48);
        label->setFont(font);
    }
    return made;
}

ProcessingExportControls ProcessingPage::buildExportGroup()
{
    // The export group, with its names and captions; the export modes connect to the buttons
    // returned and read the chosen list from the two radios.
    QGroupBox* group = makeGroup(this, "分组框1", "导出号码", QRect(6, 486, 720, 48));
    auto* original = new QRadioButton(QStringLiteral("原始号码"), group);
    original->setObjectName(QStringLiteral("单选框1"));
    original->setGeometry(8, 16, 72, 24);
    auto* target = new QRadioButton(QStringLiteral("目标号码"), group);
    target->setObjectName(QStringLiteral("单选框2"));
    target->setGeometry(80, 16, 72, 24);
    target->setChecked(true);

    struct Button {
        const char* name;
        const char* caption;
        int left;
        int width;
        QAbstractButton* ExportButtons::*slot;
    };
    const Button buttons[] = {
        {"按钮29", "按号码段导出", 160, 80, &ExportButtons::prefix},
        {"按钮28", "按重复次数导出", 248, 96, &ExportButtons::repeat},
        {"按钮27", "按地区分类导出", 352, 96, &ExportButtons::region},
        {"按钮26", "按运营商导出", 456, 80, &ExportButtons::type},
        {"按钮25", "分批导出号码", 544, 80, &ExportButtons::batches},
        {"按钮24", "导出全部号码", 632, 80, &ExportButtons::all},
    };
    ProcessingExportControls made;
    made.original = original;
    made.buttons.stop = m_stopButton;
    for (const auto& b : buttons)
        made.buttons.*b.slot = makeButton(group, b.name, b.caption, QRect(b.left, 16, b.width, 20));
    controls::keepInsideFrame(group);
    return made;
}

NumberListModel& ProcessingPage::listModel(ListSide side)
{
    return *pane(side).model;
}

bool ProcessingPage::isBusy(ListSide side) const
{
    return pane(side).busy;
}

void ProcessingPage::setCountLabel(ListSide side, const std::string& text)
{
    pane(side).label->setText(QString::fromStdString(text));
}

void ProcessingPage::clickListButton(ListSide side, ListAction action)
{
    if (isBusy(side))
        return;
    ExtractionSource source = ExtractionSource::TextFile;
    if (action == ListAction::Extract) {
        ExtractionSourceDialog dialog(this);
        const auto choice = dialog.ask();
        if (choice == ExtractionSourceDialog::Cancelled)
            return;
        source = choice == ExtractionSourceDialog::FromClipboard ? ExtractionSource::Clipboard
                                                                 : ExtractionSource::TextFile;
    }
    ListRequest request{action,
                        side,
                        listModel(side).list(),
                        m_context.prompts,
                        m_context.rules,
                        m_context.programDir.path(),
                        source};
    if (auto job = prepareListAction(request))
        runListJob(side, std::move(*job));
}

void ProcessingPage::runListJob(ListSide side, ListJob job)
{
    ListPane& p = pane(side);
    if (p.busy)
        return;
    // The worker works on a copy, so that a stop leaves the list as it was. The copy is made on
    // the worker (hundreds of millions of numbers take a while): while the side is busy nothing
    // changes its list, and the model outlives the worker, which the page joins first.
    auto list = std::make_shared<NumberList>();
    const NumberList* shown = &p.model->list();
    // Until the work knows its size the bar moves on its own.
    m_progress.setMaximum(0);
    m_progress.setPosition(0);
    setBusy(side, true);
    p.worker.run(
        [this, list, shown, job = std::move(job)](std::stop_token stop) {
            *list = *shown;
            StoppableProgress progress(m_progress, stop);
            ListOutcome outcome = job(*list, progress);
            if (stop.stop_requested())
                throw WorkStopped(); // done after all, but the user asked for the list as it was
            return outcome;
        },
        [this, side, list](ListOutcome outcome) {
            finishListJob(side, std::move(*list), std::move(outcome));
        },
        [this, side](std::exception_ptr error) {
            setBusy(side, false);
            // The list stays as it was; a stop is what the user asked for, not an error.
            if (!isWorkStopped(error))
                showRuntimeError(m_context.prompts.messages, error);
            emit listIdle(side);
        });
}

void ProcessingPage::stopListJobs()
{
    for (ListPane& p : m_panes)
        if (p.busy)
            p.worker.requestStop();
    m_stopButton->setEnabled(false);
}

void ProcessingPage::finishListJob(ListSide side, NumberList list, ListOutcome outcome)
{
    setBusy(side, false);
    if (outcome.listChanged)
        pane(side).model->setList(std::move(list));
    if (outcome.label)
        setCountLabel(side, *outcome.label);
    deliverListOutcome(outcome, m_context.prompts);
    emit listIdle(side);
}

void ProcessingPage::setBusy(ListSide side, bool busy)
{
    ListPane& p = pane(side);
    p.busy = busy;
    for (QPushButton* button : p.buttons)
        button->setEnabled(!busy);
    m_stopButton->setEnabled(isBusy(ListSide::Original) || isBusy(ListSide::Target));
    if (busy) {
        m_progressTimer->start();
        return;
    }
    if (!isBusy(ListSide::Original) && !isBusy(ListSide::Target)) {
        m_progressTimer->stop();
        m_progress.setPosition(0);
        showProgress();
    }
}

void ProcessingPage::showProgress()
{
    std::int64_t maximum = m_progress.maximum();
    // A range of 0 makes the bar move on its own: right while work of unknown length runs,
    // wrong once everything is idle.
    if (maximum == 0 && !isBusy(ListSide::Original) && !isBusy(ListSide::Target))
        maximum = 1;
    if (maximum != m_shownMaximum) {
        m_barProgress->setMaximum(maximum);
        m_shownMaximum = maximum;
    }
    m_barProgress->setPosition(m_progress.position());
}

} // namespace qorvane
