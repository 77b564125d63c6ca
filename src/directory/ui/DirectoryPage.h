#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include <QWidget>

#include "base/ui/PageWorker.h"
#include "directory/DirectoryTiming.h"
#include "numbers/AppContext.h"

class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;

namespace qorvane {

class AtomicProgress;
class DirectoryRecordModel;
class DirectorySearch;
class DirectoryTaskModel;

/// The page "企业名": the directory tasks, their ten record lists and the buttons that create,
/// delete, start, pause, stop and export them. The logic is DirectorySearch; this page shows it
/// (a timer brings the workers' changes into the models) and runs the timed steps of a start
/// (the record parsers 2 s apart) and of a stop (10 s grace) on timers, so nothing blocks.
class DirectoryPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlots = 10;

    DirectoryPage(AppContext& context, QWidget* parent, DirectoryTiming timing = {});
    ~DirectoryPage() override; // every slot halted; waits until their runs are joined

    DirectorySearch& search() { return *m_search; }
    /// Program exit: every slot asked to end.
    void haltAll();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildButtons();
    void buildLists();

    std::optional<std::size_t> selectedRow() const;
    /// The first visible record list (1 to 10), or 0 when none is.
    int visibleSlot() const;
    void applyButtons();
    void taskSelected();
    void tick();

    void newTask();
    void deleteTask();
    void startTask();
    void pauseTask();
    void stopTask();
    void exportRecords();
    void endExport();
    void clearShownRecords();

    AppContext& m_context;
    DirectoryTiming m_timing;
    std::unique_ptr<DirectorySearch> m_search;

    DirectoryTaskModel* m_taskModel = nullptr;
    QTableView* m_taskView = nullptr;
    std::array<DirectoryRecordModel*, kSlots> m_recordModels{};
    std::array<QTableView*, kSlots> m_recordViews{};
    /// Starts the remaining record parsers of a slot, one per tick.
    std::array<QTimer*, kSlots> m_launchers{};

    QPushButton* m_newButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_pauseButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QPushButton* m_exportButton = nullptr;
    QProgressBar* m_progress = nullptr;
    QLineEdit* m_lastUrl = nullptr;
    QTimer* m_tick = nullptr;
    /// The selected task's status at the last tick, to follow it when workers change it.
    std::string m_seenStatus;
    /// Whether a slot's run was said to reach nothing (no network, no proxy): once a run.
    std::array<bool, kSlots> m_toldUnreached{};

    // The export writes its workbook on a worker; a timer shows its progress. Declared last:
    // destroyed first, it is joined while the search it reads is still there.
    bool m_exporting = false;
    QTimer* m_exportTimer = nullptr;
    std::shared_ptr<AtomicProgress> m_exportProgress;
    PageWorker m_exportWorker;
};

} // namespace qorvane
