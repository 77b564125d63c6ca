#pragma once

#include <array>
#include <memory>
#include <vector>

#include <QWidget>

#include "base/AtomicProgress.h"
#include "base/ui/PageWorker.h"
#include "base/ui/QtPrompts.h"
#include "numbers/AppContext.h"
#include "numbers/NumberListModel.h"
#include "processing/ListOperations.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace qorvane {

class ExportGroup;
struct MoveButtons;
class RowListView;
struct ProcessingExportControls;

/// The page "处理重复号码": the 原始号码 and 目标号码 lists, the buttons that work on one list,
/// the move columns between them and the export group below.
///
/// A list's work runs on a worker thread over a copy of the list and comes back through a queued
/// call; meanwhile that list's buttons are disabled and the bar `进度条1` follows the work.
/// "停止" (or Escape) beside the bar ends the work at its next step and leaves the list as it
/// was; it also ends an export (see ExportGroup).
class ProcessingPage : public QWidget {
    Q_OBJECT
public:
    ProcessingPage(AppContext& context, QWidget* parent);
    ~ProcessingPage() override;

    /// The list of `列表框1` (Original) or `列表框2` (Target).
    NumberListModel& listModel(ListSide side);
    /// True while work on the list runs.
    bool isBusy(ListSide side) const;
    /// Runs `job` on a worker thread over a copy of the list, then puts the result in the list
    /// (one model reset), sets the label and shows the outcome. The list's buttons are disabled
    /// meanwhile. An error the job throws is shown in a message box and leaves the list as it
    /// was, as does a stop. Does nothing while the list is busy.
    void runListJob(ListSide side, ListJob job);
    /// Asks the running list work to stop (the stop button and Escape).
    void stopListJobs();
    /// Sets `标签6` (Original) or `标签7` (Target).
    void setCountLabel(ListSide side, const std::string& text);
    QProgressBar* progressBar() const { return m_progressBar; }

signals:
    /// A list's work has ended and its buttons are enabled again.
    void listIdle(qorvane::ListSide side);

private:
    struct ListPane {
        NumberListModel* model = nullptr;
        RowListView* view = nullptr;
        QLabel* label = nullptr;
        std::vector<QPushButton*> buttons;
        bool busy = false;
        PageWorker worker;
    };

    void buildOriginalGroup();
    void buildTargetGroup();
    MoveButtons buildMoveColumns();
    ProcessingExportControls buildExportGroup();
    /// Lets the lists take the room of a window larger than the design.
    void stretchWithWindow();
    RowListView* makeListView(QWidget* parent, const char* name, QRect geometry,
                              NumberListModel* model);
    QPushButton* makeListButton(ListSide side, QWidget* parent, const char* name,
                                const char* caption, QRect geometry, ListAction action);
    void clickListButton(ListSide side, ListAction action);
    void finishListJob(ListSide side, NumberList list, ListOutcome outcome);
    void setBusy(ListSide side, bool busy);
    void showProgress();

    ListPane& pane(ListSide side) { return m_panes[static_cast<std::size_t>(side)]; }
    const ListPane& pane(ListSide side) const { return m_panes[static_cast<std::size_t>(side)]; }

    AppContext& m_context;
    QProgressBar* m_progressBar = nullptr;
    QPushButton* m_stopButton = nullptr;
    QTimer* m_progressTimer = nullptr;
    ExportGroup* m_exports = nullptr;
    AtomicProgress m_progress;
    std::unique_ptr<QtProgress> m_barProgress;
    std::int64_t m_shownMaximum = -1;
    // Last: the workers end before anything they use goes.
    std::array<ListPane, 2> m_panes;
};

} // namespace qorvane
