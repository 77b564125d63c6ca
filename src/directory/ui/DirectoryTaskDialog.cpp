/*
 * Runs the modal 添加任务 dialog. It gathers a name, a site, a keyword, six combos and a scope into a
 * DirectoryTaskForm, which decides what every combo holds. showForm redraws the combos from the
 * form after each pick or site change. 搜索 asks DirectoryTaskCreator to prepare the task, then
 * reads its count on a jthread. A 30 ms timer waits for m_fetched, joins the thread and passes the
 * count to finish, and the dialog accepts once a task was created.
 */
#include "directory/ui/DirectoryTaskDialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "base/ui/Controls.h"

namespace qorvane {
namespace {

using controls::text;

constexpr int kPollMs = 30;

// Names and places a widget and returns it with its own type, so each call can also be assigned to
// a member.
template <typename W> W* place(W* widget, const char* name, QRect geometry)
{
    widget->setObjectName(text(name));
    widget->setGeometry(geometry);
    return widget;
}

} // namespace

DirectoryTaskDialog::DirectoryTaskDialog(AppContext& context, const DirectoryHosts& hosts,
                                         const FetchLimits& limits, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_hosts(hosts)
    , m_limits(limits)
    , m_creator(context.programDir, context.prompts.messages, hosts)
{
    setObjectName(QStringLiteral("添加任务"));
    setWindowTitle(QStringLiteral("添加任务"));
    setFixedSize(349, 252);

    place(new QLabel(text("任务名称："), this), "标签2", QRect(16, 12, 72, 16));
    m_name = place(new QLineEdit(this), "编辑框2", QRect(88, 8, 240, 24));

    auto* site =
        place(new QGroupBox(text("选择任务网站"), this), "分组框1", QRect(16, 40, 312, 40));
    m_alibaba = place(new QRadioButton(text("阿里巴巴 "), site), "单选框4", QRect(32, 16, 80, 16));
    auto* hc360 = place(new QRadioButton(text("慧聪网"), site), "单选框3", QRect(192, 16, 64, 16));
    m_alibaba->setChecked(true);
    controls::keepInsideFrame(site);

    place(new QLabel(text("关键字："), this), "标签1", QRect(16, 88, 48, 16));
    m_keyword = place(new QLineEdit(this), "编辑框1", QRect(64, 88, 264, 16));

    const char* comboNames[] = {"组合框1", "组合框2", "组合框3", "组合框4", "组合框5", "组合框6"};
    // The fourth combo lies at x = −400, outside the dialog, but still takes part in the form.
    const QRect comboPlaces[] = {QRect(16, 112, 152, 20),  QRect(168, 112, 160, 20),
                                 QRect(16, 144, 152, 20),  QRect(-400, 0, 152, 20),
                                 QRect(168, 144, 160, 20), QRect(16, 176, 152, 20)};
    for (int i = 0; i < DirectoryTaskForm::kComboCount; ++i) {
        QComboBox* combo = place(new QComboBox(this), comboNames[i], comboPlaces[i]);
        // The starting text ("省份", "所有会员", …) is a value, not a hint: normal text colour.
        QPalette palette = combo->palette();
        palette.setColor(QPalette::PlaceholderText, palette.color(QPalette::ButtonText));
        combo->setPalette(palette);
        m_combos[static_cast<std::size_t>(i)] = combo;
        // activated fires only on a user's pick. After it, all combos are redrawn because the form
        // decides every combo's items.
        connect(m_combos[static_cast<std::size_t>(i)], &QComboBox::activated, this,
                [this, i](int index) {
                    m_form.selectItem(static_cast<DirectoryTaskForm::Combo>(i), index);
                    showForm();
                });
    }
    // Outside the visible area, as they always were: the industry filter takes no part.
    place(new QLabel(text("行业："), this), "标签3", QRect(-460, 0, 48, 16));
    // This hidden edit receives the Alibaba URL that create builds.
    m_builtUrl = place(new QLineEdit(this), "编辑框3", QRect(-400, 40, 200, 20));

    m_scopeAll = place(new QRadioButton(text("全部"), this), "单选框1", QRect(16, 200, 80, 16));
    // The scope is read only as whether 全部 is checked.
    place(new QRadioButton(text("公司名"), this), "单选框2", QRect(96, 200, 80, 16));
    m_scopeAll->setChecked(true);

    m_searchButton = place(new QPushButton(text("搜索"), this), "按钮1", QRect(224, 184, 64, 24));
    m_busy = place(new QLabel(text("正在生成任务信息，请稍后...."), this), "标签6",
                   QRect(32, 80, 256, 32));
    // The label is shown over the form while a count is being read.
    m_busy->setVisible(false);
    m_busy->setAutoFillBackground(true);

    auto siteChanged = [this] {
        m_form.setSite(m_alibaba->isChecked() ? DirectorySite::Alibaba : DirectorySite::Hc360);
        showForm();
    };
    connect(m_alibaba, &QRadioButton::clicked, this, siteChanged);
    connect(hc360, &QRadioButton::clicked, this, siteChanged);
    connect(m_searchButton, &QPushButton::clicked, this, &DirectoryTaskDialog::create);

    m_poll = new QTimer(this);
    m_poll->setInterval(kPollMs);
    connect(m_poll, &QTimer::timeout, this, [this] {
        if (m_fetched)
            countArrived();
    });

    showForm();
    m_name->setFocus();
}

DirectoryTaskDialog::~DirectoryTaskDialog() = default; // a count still being read is stopped

void DirectoryTaskDialog::showForm()
{
    for (int i = 0; i < DirectoryTaskForm::kComboCount; ++i) {
        QComboBox* combo = m_combos[static_cast<std::size_t>(i)];
        const ComboState& state = m_form.combo(static_cast<DirectoryTaskForm::Combo>(i));
        // With signals blocked, clearing and refilling the combo fire nothing back into the form.
        // An index of −1 leaves the placeholder text showing.
        const QSignalBlocker quiet(combo);
        combo->clear();
        for (const std::string& item : state.items)
            combo->addItem(QString::fromStdString(item));
        // The text shown while no item is picked.
        combo->setPlaceholderText(QString::fromStdString(state.text));
        combo->setCurrentIndex(state.index);
    }
}

void DirectoryTaskDialog::create()
{
    if (m_pending)
        return; // a count is being read
    // The form takes the typed texts only now, when 搜索 is pressed.
    m_form.name = m_name->text().toStdString();
    m_form.keyword = m_keyword->text().toStdString();
    m_form.scopeAll = m_scopeAll->isChecked();
    m_pending = m_creator.prepare(m_form, currentYear());
    // When prepare refuses the form, nothing is read and the dialog stays open as it was.
    if (!m_pending)
        return;
    if (m_pending->site == DirectorySite::Alibaba)
        m_builtUrl->setText(QString::fromStdString(m_pending->url));
    m_busy->setVisible(true);
    m_busy->raise();
    m_searchButton->setEnabled(false);
    // m_fetched is cleared before the thread starts, so the poll cannot act on an earlier result.
    m_fetched = false;
    // The thread works on copies of the task and limits, so it never reads m_pending while the
    // dialog changes it.
    m_fetch = std::jthread([this, task = *m_pending, limits = m_limits](std::stop_token stop) {
        m_count = DirectoryTaskCreator::fetchCount(task, limits, stop); // read after the join
        m_fetched = true;
    });
    m_poll->start();
}

void DirectoryTaskDialog::countArrived()
{
    m_poll->stop();
    // The thread has already set m_fetched, so the join returns promptly and makes its m_count
    // visible here.
    m_fetch.join();
    m_busy->setVisible(false);
    m_searchButton->setEnabled(true);
    const PendingDirectoryTask pending = *m_pending;
    // m_pending is cleared so the 搜索 guard lets a later press through.
    m_pending.reset();
    m_created = m_creator.finish(pending, m_count, currentDateTimeText());
    // When finish creates no task, the dialog stays open with 搜索 enabled again.
    if (m_created)
        accept();
}

} // namespace qorvane
