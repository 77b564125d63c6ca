/*
 * A dialog that lists the engine definitions read from engines.ini, lets the user switch each one
 * on or off, and runs a test fetch of one engine's first result page. EngineListModel refers to
 * the dialog's `m_engines` rather than copying it, and routes each tick through `writeEnabled`,
 * which writes the file before the list in memory changes. `reload` swaps in a freshly loaded list
 * and resets the model. `testSelected` copies everything the fetch needs into the task it gives
 * `m_worker`, so the fetch shares no state with the dialog while it runs.
 */
#include "websearch/ui/EngineDialog.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QUrl>

#include "base/ErrorReport.h"
#include "base/ui/Controls.h"
#include "crawl/CrawlSettings.h"
#include "crawl/FetchPolicy.h"
#include "crawl/HtmlXPath.h"
#include "crawl/PageFetcher.h"
#include "websearch/EngineWalk.h"

namespace qorvane {

using controls::makeButton;
using controls::makeLabel;
using controls::text;

/// The definitions of engines.ini as the dialog lists them; the first column's check box is
/// 启用.
class EngineListModel : public QAbstractTableModel {
public:
    // The column order matches `kHeaders` in headerData and the column widths the dialog sets.
    // ColumnCount sizes the header table.
    enum Column { Name, State, Address, ColumnCount };
    using Writer = std::function<bool(int row, bool enabled)>;

    EngineListModel(EngineList& engines, Writer writer, QObject* parent)
        : QAbstractTableModel(parent)
        , m_engines(engines)
        , m_writer(std::move(writer))
    {
    }

    // The list is replaced outside the model, so the empty begin/end pair makes views drop every
    // row and query counts and data again.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_engines.engines.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : ColumnCount;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const EngineDefinition& engine = m_engines.engines[static_cast<std::size_t>(index.row())];
        // Only the Name cell carries a check box, while every cell of an unusable engine gets the
        // problem as its tooltip.
        if (index.column() == Name && role == Qt::CheckStateRole)
            return engine.enabled ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::ToolTipRole && !engine.usable())
            return QString::fromStdString(engine.problem);
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case Name:
            return QString::fromStdString(engine.name);
        case State:
            // An unusable definition shows its problem whatever its enabled flag says.
            if (!engine.usable())
                return text("有误：") + QString::fromStdString(engine.problem);
            return engine.enabled ? text("启用") : text("停用");
        case Address:
            return QString::fromStdString(engine.address);
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const char* const kHeaders[ColumnCount] = {"搜索引擎", "状态", "地址"};
        return section >= 0 && section < ColumnCount ? text(kHeaders[section]) : QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags flags = QAbstractTableModel::flags(index);
        // Toggling a check box goes through the delegate and setData, not an editor, so the view's
        // NoEditTriggers still lets the user tick it.
        if (index.column() == Name)
            flags |= Qt::ItemIsUserCheckable;
        return flags;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || index.column() != Name || role != Qt::CheckStateRole)
            return false;
        // Any state other than Checked, including partially checked, counts as disabled.
        const bool enabled = value.toInt() == Qt::Checked;
        // The file is written first. When that fails, neither the flag nor the view changes, so
        // the box returns to its old state.
        if (!m_writer(index.row(), enabled))
            return false;
        m_engines.engines[static_cast<std::size_t>(index.row())].enabled = enabled;
        // The range runs from Name to State because the State text depends on `enabled`.
        emit dataChanged(this->index(index.row(), Name), this->index(index.row(), State));
        return true;
    }

private:
    EngineList& m_engines;
    Writer m_writer;
};

EngineDialog::EngineDialog(AppContext& context, QWidget* parent, const FetchLimits& limits)
    : QDialog(parent)
    , m_context(context)
    , m_limits(limits)
{
    setObjectName(QStringLiteral("搜索引擎"));
    setWindowTitle(text("搜索引擎"));
    setFixedSize(640, 452);

    makeLabel(this, "标签1", "engines.ini 中的搜索引擎：勾选即启用，通用任务按此顺序使用它们。",
              QRect(10, 8, 620, 18));
    // Created before `reload`, which calls `m_model->reset()`. The lambda sends ticks to
    // `writeEnabled` on this dialog.
    m_model = new EngineListModel(
        m_engines, [this](int row, bool enabled) { return writeEnabled(row, enabled); }, this);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("搜索引擎列表"));
    m_view->setGeometry(10, 30, 620, 190);
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are not editable as text; only the Name check box changes data.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->setVisible(false);
    m_view->verticalHeader()->setDefaultSectionSize(20);
    m_view->setColumnWidth(EngineListModel::Name, 130);
    m_view->setColumnWidth(EngineListModel::State, 120);
    m_view->horizontalHeader()->setStretchLastSection(true);

    m_warnings = new QLabel(this);
    m_warnings->setObjectName(QStringLiteral("文件提示"));
    m_warnings->setGeometry(10, 222, 620, 32);
    m_warnings->setWordWrap(true);
    m_warnings->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    makeLabel(this, "标签2", "测试关键词：", QRect(10, 262, 84, 22));
    m_keyword = new QLineEdit(text("装修 深圳"), this);
    m_keyword->setObjectName(QStringLiteral("测试关键词"));
    m_keyword->setGeometry(96, 260, 220, 24);
    m_test = makeButton(this, "测试", "测试", QRect(326, 260, 70, 24));
    connect(m_test, &QPushButton::clicked, this, &EngineDialog::testSelected);

    m_output = new QPlainTextEdit(this);
    m_output->setObjectName(QStringLiteral("测试结果"));
    m_output->setGeometry(10, 292, 620, 120);
    m_output->setReadOnly(true);
    m_output->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* edit = makeButton(this, "编辑文件", "编辑文件…", QRect(10, 420, 90, 24));
    // Turns the program-directory path of engines.ini into a file URL and hands it to the
    // context's browser prompt to open.
    connect(edit, &QPushButton::clicked, this, [this] {
        const QUrl file = QUrl::fromLocalFile(
            QString::fromStdString(m_context.programDir.file(kEnginesFileName).string()));
        m_context.prompts.browser.open(file.toString().toStdString());
    });
    auto* reread = makeButton(this, "重新读取", "重新读取", QRect(110, 420, 80, 24));
    connect(reread, &QPushButton::clicked, this, &EngineDialog::reload);
    auto* close = makeButton(this, "关闭", "关闭", QRect(560, 420, 70, 24));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // Runs last, once the model, view and warning label it touches all exist.
    reload();
}

EngineDialog::~EngineDialog() = default;

void EngineDialog::reload()
{
    // Replaces the whole list, so row numbers from before no longer hold. The reset on the next
    // line makes the view query again.
    m_engines = loadEngines(m_context.programDir, IniFile::load(m_context.iniPath()));
    m_model->reset();
    QStringList warnings;
    for (const std::string& warning : m_engines.warnings)
        warnings << QString::fromStdString(warning);
    m_warnings->setText(warnings.join(text("；")));
    // Selects the first row so 测试 has a target without a click. An empty list leaves nothing
    // selected, and testSelected then asks for a selection.
    if (!m_engines.engines.empty())
        m_view->selectRow(0);
}

bool EngineDialog::writeEnabled(int row, bool enabled)
{
    const EngineDefinition& engine = m_engines.engines[static_cast<std::size_t>(row)];
    // An empty string means the write succeeded; anything else is the message shown to the user.
    std::string failure = setEngineEnabled(m_context.programDir, engine.name, enabled);
    if (failure.empty())
        return true;
    m_context.prompts.messages.show(failure, MessageIcon::Warning, MessageButtons::Ok, "警告");
    return false;
}

void EngineDialog::testSelected()
{
    const QModelIndexList rows = m_view->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        m_context.prompts.messages.show("请选择要测试的搜索引擎！", MessageIcon::Information);
        return;
    }
    const std::string keyword = m_keyword->text().trimmed().toStdString();
    if (keyword.empty()) {
        m_context.prompts.messages.show("请输入测试关键词！", MessageIcon::Information);
        return;
    }
    // A copy, not a reference: the worker lambda captures it by value, and `reload` may replace
    // `m_engines` while the fetch is still running.
    const EngineDefinition engine = m_engines.engines[static_cast<std::size_t>(rows.front().row())];
    if (!engine.usable()) {
        m_output->setPlainText(text("定义有误：") + QString::fromStdString(engine.problem));
        return;
    }
    const std::vector<std::string> fragments = m_engines.domainFragments();
    // The settings are read from the ini again on each test, so edits made since the dialog opened
    // take effect.
    const CrawlSettings settings = CrawlSettings::fromIni(IniFile::load(m_context.iniPath()));
    const FetchLimits limits = m_limits;
    PageFetcher::globalInit(); // before the thread that fetches
    initHtmlParser();
    // Stops a second test from starting while one runs. Both completion callbacks enable the
    // button again.
    m_test->setEnabled(false);
    m_output->setPlainText(text("正在取 ") + QString::fromStdString(engine.name) +
                           text(" 的第一页结果…"));
    m_worker.run(
        [engine, keyword, fragments, settings, limits](std::stop_token stop) {
            FetchPolicy policy(settings);
            return engineTryLines(tryEngine(engine, keyword, fragments, limits, &policy, stop));
        },
        [this](std::vector<std::string> lines) {
            QStringList shown;
            for (const std::string& line : lines)
                shown << QString::fromStdString(line);
            m_output->setPlainText(shown.join(QLatin1Char('\n')));
            m_test->setEnabled(true);
        },
        [this](std::exception_ptr error) {
            m_output->clear();
            m_test->setEnabled(true);
            showRuntimeError(m_context.prompts.messages, error);
        });
}

} // namespace qorvane
