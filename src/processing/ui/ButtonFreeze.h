#pragma once

#include <vector>

#include <QPointer>

class QAbstractButton;
class QWidget;

namespace qorvane {

/// Disables every button of a page while work that reads or changes its lists runs, and gives
/// each back the state it had.
class ButtonFreeze {
public:
    /// Disables the buttons of `page` but `keep` (a stop button, if given), which is enabled;
    /// does nothing if already frozen.
    void freeze(QWidget* page, QAbstractButton* keep = nullptr);
    /// Gives the buttons back their states.
    void thaw();
    bool isFrozen() const { return m_frozen; }

private:
    struct Held {
        QPointer<QAbstractButton> button;
        bool enabled;
    };
    std::vector<Held> m_held;
    bool m_frozen = false;
};

} // namespace qorvane
