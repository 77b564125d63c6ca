#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "numbers/AppContext.h"
#include "processing/ui/ButtonFreeze.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace qorvane {

class ExportGroup;
class GenerationRun;
class NumberListModel;
class QtProgress;
class RowListView;

/// The page "生成手机号码": segments typed by hand (`输入段号`) or picked from the
/// classification table (`导入段号`) become their 10,000 numbers each, appended to the list
/// `列表框4`, which the group "导出号码" exports. The numbers are made on a worker thread while
/// the page's buttons wait, so the window keeps drawing and reacting; they join the list chunk by
/// chunk as they come. "停止" (or Escape) beside the progress bar ends a generation and leaves
/// the list as it was before it; it also ends an export (see ExportGroup).
class GenerationPage : public QWidget {
    Q_OBJECT
public:
    GenerationPage(AppContext& context, QWidget* parent);
    ~GenerationPage() override;

    NumberListModel* model() const { return m_model; }
    bool isGenerating() const { return m_run != nullptr; }

    /// Replaces the reading of the machine's available memory (availableMemory()), so that a
    /// refusal can be shown without filling a machine.
    void setMemoryProbe(std::function<std::optional<std::uint64_t>()> probe)
    {
        m_memoryProbe = std::move(probe);
    }

signals:
    /// A generation has ended and its numbers are in the list (or it was refused nothing).
    void generationFinished();

private:
    void buildExportGroup();
    void typeSegment();
    void pickSegments();
    void clearList();
    /// Expands `segments` onto the list unless they would not fit into memory.
    void generate(std::vector<std::string> segments);
    void stopGeneration();
    /// Appends the chunks the worker has made; ends the generation once it has finished.
    void takeGenerated();
    void finishGeneration();
    void showProgress();
    void showCount();
    bool isBusy() const;

    AppContext& m_context;
    NumberListModel* m_model = nullptr;
    RowListView* m_list = nullptr;
    QPushButton* m_stopButton = nullptr;
    QLabel* m_countLabel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    std::unique_ptr<QtProgress> m_progress;
    QTimer* m_progressTimer = nullptr;
    ExportGroup* m_exports = nullptr;
    ButtonFreeze m_freeze;
    std::function<std::optional<std::uint64_t>()> m_memoryProbe;
    // The list's size before the running generation: a stop cuts it back to this.
    std::size_t m_sizeBefore = 0;
    bool m_appendFailed = false;
    // Last: a running generation is stopped and joined before anything it reports to goes.
    std::unique_ptr<GenerationRun> m_run;
};

} // namespace qorvane
