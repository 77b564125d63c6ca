#pragma once

#include <filesystem>
#include <functional>
#include <stop_token>
#include <string_view>
#include <vector>

#include <QWidget>

#include "base/AtomicProgress.h"
#include "base/ui/PageWorker.h"
#include "import/ImportFormat.h"
#include "import/NumberImport.h"
#include "numbers/AppContext.h"
#include "processing/ListOperations.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace qorvane {

class NumberListModel;
class RowListView;

/// The routines the page's workers run: the real ones unless a test puts in its own.
struct ImportPageWork {
    std::function<ImportResult(const std::filesystem::path&, ImportFormat, const RecognitionRule&,
                               Progress&, std::stop_token)>
        importFile = importNumbers;
    std::function<ImportResult(std::string_view, const RecognitionRule&, Progress&,
                               std::stop_token)>
        importText = importNumbersFromText;
    std::function<bool(const std::filesystem::path&, const NumberList&)> writeFile =
        writeNumberFile;
};

/// The page "从文件提起号码": numbers from the clipboard, text files, workbooks and documents
/// into the import list, which can be de-duplicated, cleared and exported.
///
/// Imports, the duplicate removal and the export run on worker threads; their results reach the
/// list on the UI thread, so the window stays live and only the UI thread touches widgets.
/// "停止" (or Escape) ends an import or the duplicate removal and leaves the list as it was.
class ImportPage : public QWidget {
    Q_OBJECT
public:
    ImportPage(AppContext& context, QWidget* parent, ImportPageWork work = {});
    ~ImportPage() override;

    const NumberList& list() const;
    /// True while an import or the duplicate removal runs (the six buttons are disabled).
    bool isBusy() const { return m_busy; }
    /// True while an export writes its file.
    bool isExporting() const { return m_exporting; }

private:
    void importFile(ImportSource source);
    void importClipboard();
    void removeDuplicates();
    void clearList();
    void exportAll();
    void stopWork();

    /// Enters the busy state and runs `work` on the worker thread; `done` gets its result on
    /// the UI thread, and an error it throws is shown.
    template <typename Result>
    void runBusy(std::function<Result(Progress&, std::stop_token)> work,
                 std::function<void(Result)> done);
    void finishImport(ImportResult result, const std::string& path);
    void endExport();
    void setBusy(bool busy);
    void showProgress();
    void refreshLabel();

    AppContext& m_context;
    ImportPageWork m_work;
    NumberListModel* m_model = nullptr;
    RowListView* m_view = nullptr;
    QLabel* m_label = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QPushButton* m_exportButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    std::vector<QPushButton*> m_busyButtons;
    QTimer* m_progressTimer = nullptr;
    bool m_busy = false;
    bool m_exporting = false;

    AtomicProgress m_workProgress;
    AtomicProgress m_exportProgress;
    // Declared last: stopped and joined before anything they use goes away.
    PageWorker m_worker;
    PageWorker m_exportWorker;
};

} // namespace qorvane
