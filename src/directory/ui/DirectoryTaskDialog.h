#pragma once

#include <array>
#include <atomic>
#include <optional>
#include <thread>

#include <QDialog>

#include "crawl/FetchLimits.h"
#include "directory/DirectoryHosts.h"
#include "directory/DirectoryTask.h"
#include "directory/DirectoryTaskCreator.h"
#include "directory/DirectoryTaskForm.h"
#include "numbers/AppContext.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace qorvane {

/// The task dialog "添加任务": name, site, keyword, the filter combo boxes and "搜索", which
/// checks the task, reads the directory's result count for its query (away from the event loop,
/// so the dialog stays responsive) and stores it. Closing the dialog any other way creates
/// nothing; a count still being read is abandoned.
class DirectoryTaskDialog : public QDialog {
    Q_OBJECT
public:
    DirectoryTaskDialog(AppContext& context, const DirectoryHosts& hosts, const FetchLimits& limits,
                        QWidget* parent = nullptr);
    ~DirectoryTaskDialog() override;

    /// The task created in this opening, if any.
    const std::optional<DirectoryTask>& createdTask() const { return m_created; }

private:
    void showForm();
    void create();
    void countArrived();

    AppContext& m_context;
    DirectoryHosts m_hosts;
    FetchLimits m_limits;
    DirectoryTaskForm m_form;
    DirectoryTaskCreator m_creator;
    std::optional<DirectoryTask> m_created;

    QLineEdit* m_name = nullptr;
    QLineEdit* m_keyword = nullptr;
    QLineEdit* m_builtUrl = nullptr;
    QRadioButton* m_alibaba = nullptr;
    QRadioButton* m_scopeAll = nullptr;
    QPushButton* m_searchButton = nullptr;
    QLabel* m_busy = nullptr;
    std::array<QComboBox*, DirectoryTaskForm::kComboCount> m_combos{};

    // The count being read.
    std::optional<PendingDirectoryTask> m_pending;
    std::atomic<bool> m_fetched{false};
    DirectoryCount m_count;
    QTimer* m_poll = nullptr;
    std::jthread m_fetch; ///< last: stopped and joined before what it writes goes
};

} // namespace qorvane
