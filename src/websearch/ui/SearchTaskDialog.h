#pragma once

#include <optional>

#include <QDialog>

#include "numbers/AppContext.h"
#include "websearch/SearchTask.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace qorvane {

/// The task editor "新建任务" / "修改任务". 确定 validates, stores the task in 搜索手机号 and
/// closes; the saved task is then result(). Closing it any other way saves nothing.
class SearchTaskDialog : public QDialog {
    Q_OBJECT
public:
    /// `existing`: the task to modify (its name cannot change); none for a new task.
    SearchTaskDialog(AppContext& context, const std::optional<SearchTask>& existing,
                     QWidget* parent = nullptr);

    /// The task stored by 确定; empty when nothing was saved.
    const std::optional<SearchTask>& saved() const { return m_saved; }

private:
    void build();
    void fill(const SearchTask& task);
    void kindChanged();
    void confirm();
    /// Enables or disables a box and paints it to match.
    static void setBoxEnabled(QWidget* box, bool enabled);

    AppContext& m_context;
    bool m_modify = false;
    std::optional<SearchTask> m_saved;

    QLineEdit* m_name = nullptr;
    QLineEdit* m_threads = nullptr;
    QRadioButton* m_general = nullptr;
    QRadioButton* m_custom = nullptr;
    QPlainTextEdit* m_keywords = nullptr;
    QComboBox* m_depth = nullptr;
    QCheckBox* m_siteOnly = nullptr;
    QPlainTextEdit* m_urls = nullptr;
    QPlainTextEdit* m_exclude = nullptr;
    QPlainTextEdit* m_include = nullptr;
};

} // namespace qorvane
