#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include <QObject>
#include <QPointer>

#include "base/ui/PageWorker.h"
#include "numbers/AppContext.h"
#include "processing/ExportRequest.h"
#include "processing/ExportSource.h"
#include "processing/ui/ButtonFreeze.h"

class QAbstractButton;
class QProgressBar;
class QTimer;
class QWidget;

namespace qorvane {

class AtomicProgress;
class NumberListModel;
class QtProgress;
struct ExportResult;

/// The six export buttons of a page, in the order of the modes.
struct ExportButtons {
    QAbstractButton* all = nullptr;     ///< "导出全部号码"
    QAbstractButton* batches = nullptr; ///< "分批导出号码" / "分类导出号码"
    QAbstractButton* prefix = nullptr;  ///< "按号码段导出"
    QAbstractButton* repeat = nullptr;  ///< "按重复次数导出"
    QAbstractButton* region = nullptr;  ///< "按地区分类导出"
    QAbstractButton* type = nullptr;    ///< "按运营商导出"
    /// The page's "停止": the one button left enabled while an export runs, which it ends.
    QAbstractButton* stop = nullptr;
};

/// The list an export button works on at the moment it is clicked.
struct ExportTarget {
    NumberListModel* model = nullptr;
    ExportSource source;
    /// Sets the list's count label (after a consuming export).
    std::function<void(const std::string&)> setCountLabel;
};

/// The group "导出号码": connects a page's six export buttons to the export modes. A click asks
/// its dialogs and the save path on the UI thread, then writes the files on a worker thread,
/// which reads the list in place while every button of the page but "停止" is disabled (so
/// nothing changes the list); the numbers written leave the list once their files are complete.
/// "停止" ends the export between two blocks of a file: the files finished stay and their
/// numbers leave the list, the file being written goes, and every other number stays. Used by
/// "处理重复号码" and "生成手机号码"; the page deletes the group before its lists, since a
/// running export reads them until it is joined.
class ExportGroup : public QObject {
    Q_OBJECT
public:
    /// `page` is the parent of the dialogs and the widget whose buttons are disabled while an
    /// export runs; `target` names the list when a button is clicked.
    ExportGroup(AppContext& context, QWidget* page, const ExportButtons& buttons,
                QProgressBar* progressBar, std::function<ExportTarget()> target);
    ~ExportGroup() override;

    /// While this returns true (other work on the page's lists), clicks are ignored.
    void setBusyCheck(std::function<bool()> otherWorkRuns)
    {
        m_otherWork = std::move(otherWorkRuns);
    }
    bool isBusy() const { return m_busy; }

signals:
    /// An export has ended and the page's buttons are back.
    void finished();

private:
    void start(ExportMode mode);
    void finish(const ExportRequest& request, ExportResult result, std::size_t countAtStart);
    void fail(std::exception_ptr error);
    /// Back to idle: the bar at rest, the page's buttons as they were.
    void settle();
    void showProgress();

    AppContext& m_context;
    QPointer<QWidget> m_page;
    QPointer<QProgressBar> m_bar;
    std::function<ExportTarget()> m_target;
    std::function<bool()> m_otherWork;
    ExportTarget m_running;
    QPointer<QAbstractButton> m_stop;
    ButtonFreeze m_freeze;
    bool m_busy = false;
    QTimer* m_timer = nullptr;
    std::shared_ptr<AtomicProgress> m_progress;
    std::unique_ptr<QtProgress> m_barProgress;
    std::int64_t m_shownMaximum = -1;
    // Last: the worker ends (asked to stop) before anything it uses goes.
    PageWorker m_worker;
};

} // namespace qorvane
