#pragma once

#include <QDialog>

#include "base/ui/PageWorker.h"
#include "crawl/FetchLimits.h"
#include "numbers/AppContext.h"
#include "websearch/SearchEngines.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace qorvane {

class EngineListModel;

/// "搜索引擎": the engines of engines.ini in their order, a check box each for 启用 (written to
/// the file at once, nothing else of it changed), and 测试, which fetches the first result page
/// of a keyword at the selected engine, off the UI thread, and shows the addresses its
/// definition selects, or that the page asked for verification, or why the fetch failed: how a
/// user finds out that an engine changed its pages. "编辑文件…" opens engines.ini in the
/// desktop's editor; "重新读取" reads it again.
class EngineDialog : public QDialog {
    Q_OBJECT
public:
    EngineDialog(AppContext& context, QWidget* parent = nullptr, const FetchLimits& limits = {});
    ~EngineDialog() override;

    /// Reads engines.ini again and shows it.
    void reload();
    const EngineList& engines() const { return m_engines; }

private:
    void testSelected();
    /// 启用 of row `row` was ticked or unticked in the list.
    bool writeEnabled(int row, bool enabled);

    AppContext& m_context;
    const FetchLimits m_limits;
    EngineList m_engines;
    EngineListModel* m_model = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_warnings = nullptr;
    QLineEdit* m_keyword = nullptr;
    QPushButton* m_test = nullptr;
    QPlainTextEdit* m_output = nullptr;
    PageWorker m_worker;
};

} // namespace qorvane
