#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string_view>

#include <QObject>

#include "base/ui/PageWorker.h"
#include "numbers/AppContext.h"
#include "processing/Moves.h"
#include "processing/ui/ButtonFreeze.h"

class QAbstractButton;

namespace qorvane {

class NumberList;
class ProcessingPage;

/// The up ("↑↑↑") and down ("↓↓↓") buttons of one move column.
struct MoveButtonPair {
    QAbstractButton* up = nullptr;
    QAbstractButton* down = nullptr;
};

/// The move buttons, as the page makes them.
struct MoveButtons {
    MoveButtonPair digits;      ///< "按号码数值": `按钮1` up, `按钮2` down
    MoveButtonPair combination; ///< "按组合特征": `按钮4` up, `按钮3` down
    MoveButtonPair type;        ///< "按号码类型": `按钮6` up, `按钮5` down
    MoveButtonPair all;         ///< "全部号码": `按钮8` up, `按钮7` down
};

/// The four move columns of the page "处理重复号码" (`按钮1` … `按钮8`): by digit values, by
/// combination features, by number type and all numbers, each up ("↑↑↑") and down ("↓↓↓").
/// A criterion is asked on the UI thread; the move runs on a worker thread over copies of the
/// two lists while the page's buttons are disabled, then both lists and labels are set.
class MoveColumns : public QObject {
    Q_OBJECT
public:
    MoveColumns(AppContext& context, ProcessingPage& page, const MoveButtons& buttons);

    bool isBusy() const { return m_busy; }

signals:
    /// A move has ended and the page's buttons are back.
    void finished();

private:
    enum class Column { Digits, Combination, Type, All };
    using Test = std::function<bool(std::string_view)>;

    void start(MoveDirection direction, Column column);
    void finish(MoveDirection direction, std::shared_ptr<NumberList> from,
                std::shared_ptr<NumberList> to, std::exception_ptr error);
    void refreshLabels();

    AppContext& m_context;
    ProcessingPage& m_page;
    ButtonFreeze m_freeze;
    bool m_busy = false;
    // Last: the worker ends before anything it uses goes.
    PageWorker m_worker;
};

} // namespace qorvane
