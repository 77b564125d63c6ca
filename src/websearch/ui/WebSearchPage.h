#pragma once

#include <array>
#include <memory>

#include <QWidget>

#include "numbers/AppContext.h"
#include "websearch/CrawlTiming.h"
#include "websearch/TaskSlot.h"

class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;

namespace qorvane {

class EngineStatusModel;
class SearchResultModel;
class SearchTaskModel;
class Stretch;

/// The page "从网上搜索号码": the search task list and its buttons above, the result list of the
/// selected task's slot below. Row r of the task list runs in TaskSlot r + 1.
///
/// Slots report status changes from their threads through queued calls; a 100-ms timer shows
/// the rows that have arrived, one insertion per list.
class WebSearchPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlots = 10;
    static constexpr int kRefreshIntervalMs = 100;

    WebSearchPage(AppContext& context, QWidget* parent, const CrawlTiming& timing = {});
    ~WebSearchPage() override;

    /// Fills the task list from table 搜索手机号; every row shows "停止".
    void loadTasks();
    /// Program exit: every slot's run state 0 and its threads asked to end; the reaper joins
    /// them.
    void haltAll();

    TaskSlot& slot(int number) { return *m_slots[static_cast<std::size_t>(number - 1)]; }
    SearchTaskModel& taskModel() { return *m_tasks; }
    SearchResultModel& resultModel(int slot)
    {
        return *m_results[static_cast<std::size_t>(slot - 1)];
    }
    EngineStatusModel& engineModel() { return *m_engines; }
    /// The row recorded by the last selection in the task list, or −1.
    int currentTask() const { return m_currentTask; }
    /// Shows the rows that have arrived in every result list and updates the counters.
    void refreshResults();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildTaskPart();
    void buildResultPart();

    void newTask();
    void modifyTask();
    void deleteTask();
    void startTask();
    void stopTask();
    void exportResults();
    void clearResults();
    void openResult(int slot);
    void editEngines();

    void taskSelected();
    /// Stop by hand: "停止中" at once, "停止" when the slot's timer ticks.
    void finishSlot(int slot);
    void slotTimerTick(int slot);
    /// A slot's status changed (queued from its threads).
    void slotChanged(int slot);
    void showSlotResults(int slot);
    void clearSlotResults(int slot);
    void setCounter(int slot);
    /// Shows the engine lines of the visible slot's run, below its results, when it walked
    /// engines.
    void refreshEngines();
    int selectedRow() const;
    int visibleSlot() const;
    static bool isActive(const std::string& status);

    AppContext& m_context;
    const CrawlTiming m_timing;
    int m_currentTask = -1;

    QPushButton* m_new = nullptr;
    QPushButton* m_modify = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_engineButton = nullptr;
    QTableView* m_taskView = nullptr;
    SearchTaskModel* m_tasks = nullptr;
    QMenu* m_taskMenu = nullptr;
    QMenu* m_resultMenu = nullptr;
    QProgressBar* m_progress = nullptr;
    QTimer* m_refresh = nullptr;
    EngineStatusModel* m_engines = nullptr;
    QTableView* m_engineView = nullptr;
    /// Lays the lists out in a window larger than the design.
    Stretch* m_stretch = nullptr;

    std::array<QTableView*, kSlots> m_resultViews{};
    std::array<SearchResultModel*, kSlots> m_results{};
    std::array<QLabel*, kSlots> m_counters{};
    std::array<QTimer*, kSlots> m_stopTimers{};
    std::array<SlotStatus, kSlots> m_shownStatus{};
    std::array<std::string, kSlots> m_proxies; ///< of each slot's last start, for messages
    /// Last, so that the slots (and their threads) go before the models over their results.
    std::array<std::unique_ptr<TaskSlot>, kSlots> m_slots;
};

} // namespace qorvane
