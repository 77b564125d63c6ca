/*
 * The task editor: it lays out its widgets at fixed positions, fills them from an existing task
 * when modifying, and on 确定 turns them into a SearchTask, checks it and inserts or updates it in
 * the database. `kindChanged` enables either the keyword box or the site boxes to match the chosen
 * radio button, and `setBoxEnabled` paints disabled boxes in the window colour. Multi-line fields
 * pass through `stored` and `putText`, which convert between the CR LF kept in storage and the LF
 * the edit boxes use.
 */
#include "websearch/ui/SearchTaskDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include "base/ui/Controls.h"
#include "db/DataMdb.h"
#include "websearch/SearchTaskTable.h"

namespace qorvane {
namespace {

using controls::text;

// Sets the object name from `name` and the geometry, and returns the widget with its own type so
// callers can keep using it.
template <typename T> T* named(T* widget, const char* name, QRect geometry)
{
    widget->setObjectName(text(name));
    widget->setGeometry(geometry);
    return widget;
}

QLabel* label(QWidget* parent, const char* name, const char* caption, QRect geometry)
{
    auto* l = named(new QLabel(text(caption), parent), name, geometry);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    controls::shrinkToFit(l);
    return l;
}

QPlainTextEdit* textBox(QWidget* parent, const char* name, QRect geometry)
{
    auto* box = named(new QPlainTextEdit(parent), name, geometry);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    return box;
}

/// Stored fields hold their lines separated by CR LF, as the edit boxes of the old program did.
std::string stored(const QPlainTextEdit* box)
{
    QString value = box->toPlainText();
    // Normalise first. Without that step, "a\r\nb" would turn into "a\r\r\nb" when each LF gains a
    // CR.
    value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    value.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return value.toStdString();
}

void putText(QPlainTextEdit* box, const std::string& value)
{
    QString shown = QString::fromStdString(value);
    // Only CR LF pairs become LF; a lone CR is shown as it is.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box->setPlainText(shown);
}

} // namespace

SearchTaskDialog::SearchTaskDialog(AppContext& context, const std::optional<SearchTask>& existing,
                                   QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_modify(existing.has_value())
{
    setObjectName(QStringLiteral("新建任务"));
    setWindowTitle(text("新建任务"));
    setFixedSize(652, 569);
    // Widgets must exist before `fill` writes into them.
    build();
    if (existing)
        fill(*existing);
}

void SearchTaskDialog::build()
{
    auto* top = named(new QGroupBox(this), "分组框1", QRect(8, 8, 632, 48));
    label(top, "标签6", "任务名称：", QRect(16, 20, 88, 16));
    m_name = named(new QLineEdit(top), "编辑框5", QRect(88, 16, 248, 24));
    label(top, "标签7", "线程数：", QRect(352, 20, 56, 16));
    // The validator allows zero to two digits, so the text ranges from "" to "99". confirm refuses
    // an empty or all-zero value.
    m_threads = named(new QLineEdit(text("4"), top), "编辑框6", QRect(404, 16, 32, 24));
    m_threads->setMaxLength(2);
    m_threads->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), this));
    m_general = named(new QRadioButton(text("通用任务"), top), "单选框1", QRect(448, 16, 80, 24));
    m_custom = named(new QRadioButton(text("自定义任务"), top), "单选框2", QRect(536, 16, 80, 24));
    m_general->setChecked(true);
    connect(m_general, &QRadioButton::clicked, this, &SearchTaskDialog::kindChanged);
    connect(m_custom, &QRadioButton::clicked, this, &SearchTaskDialog::kindChanged);

    label(this, "标签2", "关键字列表", QRect(8, 64, 112, 16));
    m_keywords = textBox(this, "编辑框1", QRect(8, 80, 384, 72));
    label(this, "标签1",
          "例如：\n上海 业主 联系\n北京 联系 电话\n天津 股民 联系\n成都 经理 联系\n深圳 电子 联系",
          QRect(400, 80, 232, 80));
    label(this, "标签11", "搜索深度（页码）：", QRect(480, 58, 104, 16));
    m_depth = named(new QComboBox(this), "组合框1", QRect(584, 56, 56, 20));
    for (int depth = 1; depth <= 20; ++depth)
        m_depth->addItem(QString::number(depth));
    // Selects the existing item "2" from the 1 to 20 entries above.
    m_depth->setCurrentText(text("2"));

    auto* sites =
        named(new QGroupBox(text("仅针对【自定义任务】网址，【通用任务】下面灰色的，不能填"), this),
              "分组框2", QRect(8, 160, 632, 336));
    label(sites, "标签3", "网站URL", QRect(12, 16, 60, 24));
    m_siteOnly =
        named(new QCheckBox(text("仅搜索此网站"), sites), "选择框1", QRect(112, 24, 96, 16));
    m_urls = textBox(sites, "编辑框2", QRect(12, 40, 376, 80));
    label(sites, "标签8",
          "网站URL，可以设置多个网站的URL，一个URL一行，需要http://开头。例如：\n"
          "http://www.example.com/\nhttp://bbs.example.cn/list.html",
          QRect(400, 40, 200, 80));
    label(sites, "标签4", "不包含字符", QRect(16, 122, 96, 24));
    m_exclude = textBox(sites, "编辑框3", QRect(12, 144, 372, 80));
    label(sites, "标签9",
          "网站URL地址不包含以下字符组合，一个组合一行，可以不填。例如：\nlogin\n.jpg",
          QRect(392, 136, 200, 80));
    label(sites, "标签5", "包含字符组合", QRect(16, 226, 112, 24));
    m_include = textBox(sites, "编辑框4", QRect(12, 248, 372, 80));
    label(sites, "标签10", "网站URL地址包含以下字符组合，一个组合一行，可以不填。例如：\nshop\nbbs",
          QRect(392, 248, 200, 72));
    controls::keepInsideFrame(sites);

    auto* ok = named(new QPushButton(text("确定"), this), "按钮1", QRect(184, 504, 64, 24));
    auto* cancel = named(new QPushButton(text("取消"), this), "按钮2", QRect(440, 504, 64, 24));
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &SearchTaskDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The starting state matches the general task that is checked above: keywords and threads are
    // open, the site boxes are closed.
    setBoxEnabled(m_keywords, true);
    setBoxEnabled(m_threads, true);
    setBoxEnabled(m_urls, false);
    setBoxEnabled(m_exclude, false);
    setBoxEnabled(m_include, false);
    m_siteOnly->setEnabled(false);
}

void SearchTaskDialog::fill(const SearchTask& task)
{
    // Kind and name are locked when modifying, since the name is what identifies the stored task
    // and is not checked again in confirm.
    m_general->setEnabled(false);
    m_custom->setEnabled(false);
    m_name->setEnabled(false);
    // Dark red marks the name that cannot change; the name itself is white on it, readable,
    // not the grey of a disabled box.
    QPalette dark = m_name->palette();
    dark.setColor(QPalette::Base, QColor(128, 0, 0));
    dark.setColor(QPalette::Disabled, QPalette::Text, Qt::white);
    m_name->setPalette(dark);
    setWindowTitle(text("修改任务"));
    m_threads->setText(QString::fromStdString(task.threads));
    m_name->setText(QString::fromStdString(task.name));
    putText(m_exclude, task.exclude);
    putText(m_include, task.include);
    // For a combo box the user cannot type into, a depth outside 1 to 20 matches no item and
    // leaves "2" selected.
    m_depth->setCurrentText(QString::fromStdString(task.depth));
    // A custom task's keywords hold only the site-only marker or nothing, so its keyword box stays
    // empty. A general task's siteUrls hold the keyword-search marker, which is not shown.
    if (!task.isGeneral()) {
        putText(m_urls, task.siteUrls);
        m_custom->setChecked(true);
        m_siteOnly->setChecked(task.keywords == SearchTask::kSiteOnly);
    } else {
        putText(m_keywords, task.keywords);
    }
    // Setting a radio button from code does not emit `clicked`, so the boxes must be enabled here
    // by hand.
    kindChanged();
}

void SearchTaskDialog::kindChanged()
{
    bool custom = m_custom->isChecked();
    setBoxEnabled(m_keywords, !custom);
    setBoxEnabled(m_urls, custom);
    setBoxEnabled(m_exclude, custom);
    setBoxEnabled(m_include, custom);
    m_siteOnly->setEnabled(custom);
}

void SearchTaskDialog::setBoxEnabled(QWidget* box, bool enabled)
{
    box->setEnabled(enabled);
    QPalette palette = box->palette();
    // Enabled boxes are painted white; disabled ones take the window colour of their top-level
    // window.
    palette.setColor(QPalette::Base, enabled ? QColor(Qt::white)
                                             : box->window()->palette().color(QPalette::Window));
    box->setPalette(palette);
}

void SearchTaskDialog::confirm()
{
    SearchTask task;
    // Kept as typed, not trimmed or parsed to a number.
    task.threads = m_threads->text().toStdString();
    task.name = m_name->text().trimmed().toStdString();
    if (m_general->isChecked()) {
        task.keywords = stored(m_keywords);
        task.siteUrls = SearchTask::kKeywordSearch;
    } else {
        // For a custom task, the keywords field carries only the site-only flag.
        task.keywords = m_siteOnly->isChecked() ? SearchTask::kSiteOnly : "";
        task.siteUrls = stored(m_urls);
    }
    task.exclude = stored(m_exclude);
    task.include = stored(m_include);
    task.depth = m_depth->currentText().toStdString();

    MessageBox& messages = m_context.prompts.messages;
    auto refuse = [&](const char* message) { messages.show(message, MessageIcon::Information); };
    // An empty box and any spelling of zero mean no workers.
    bool noThreads = task.threads.find_first_not_of('0') == std::string::npos;
    // The checks run in order (name, threads, then keywords or URLs), and only the first failure
    // is reported. Each refusal returns with the dialog still open.
    if (task.name.empty())
        return refuse("任务请输入任务名称！");
    if (noThreads)
        return refuse("请输入线程数！");
    if (task.isGeneral() && task.keywords.empty())
        return refuse("请输入关键字！");
    if (!task.isGeneral() && task.siteUrls.empty())
        return refuse("请输入网址URL！");

    // The database is opened only after the form passes; when it cannot be opened, the dialog
    // stays open and nothing is saved.
    Database db = openDataMdb(m_context.programDir, messages);
    if (!db.isOpen())
        return;
    // Only new tasks are checked for a taken name, because a modified task keeps its own.
    if (!m_modify && searchTaskNameTaken(db, task.name))
        return refuse("任务名称已经存在，请修改任务名称！");
    bool stored = m_modify ? updateSearchTask(db, task) : insertSearchTask(db, task);
    if (!stored) {
        // The list would otherwise show a task the table does not hold.
        showDatabaseFailure(messages);
        return;
    }
    // Set only after a successful store, before accept, so `saved()` is empty on every other way
    // out.
    m_saved = task;
    accept();
}

} // namespace qorvane
