/*
 * Saves the enabled state of each button on a page, disables all but an optional kept button, and
 * restores the saved states on thaw.
 */
#include "processing/ui/ButtonFreeze.h"

#include <QAbstractButton>
#include <QWidget>

namespace qorvane {

void ButtonFreeze::freeze(QWidget* page, QAbstractButton* keep)
{
    // A second freeze would record the already-disabled states, and thaw would then leave
    // everything disabled.
    if (m_frozen)
        return;
    m_frozen = true;
    m_held.clear();
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        // Only buttons present at freeze time are recorded.
        m_held.push_back({button, button->isEnabled()});
        button->setEnabled(button == keep);
    }
}

void ButtonFreeze::thaw()
{
    for (const Held& held : m_held) {
        // The QPointer is null when the button was deleted meanwhile, and that entry is skipped.
        if (held.button)
            held.button->setEnabled(held.enabled);
    }
    m_held.clear();
    m_frozen = false;
}

} // namespace qorvane
