/*
 * Lays child widgets out over a parent from fixed design rectangles, each taken from the control's
 * geometry when it is added. The constructor installs an event filter on the parent, and on every
 * resize of the parent place recomputes all the entries. Each control gets its Follow fractions of
 * the extra width and height beyond the design size, and that extra is never negative. So a parent
 * smaller than the design leaves every control at its design geometry.
 */
#include "base/ui/Stretch.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QWidget>

namespace qorvane {
namespace {

// Rounds down: a share of 0.5 of 101 extra pixels is 50.
int share(double part, int extra)
{
    return static_cast<int>(std::floor(part * extra));
}

} // namespace

Stretch::Stretch(QWidget* parent, QSize designSize)
    : QObject(parent)
    , m_parent(parent)
    , m_design(designSize)
{
    parent->installEventFilter(this);
}

Stretch& Stretch::add(QWidget* control, Follow follow)
{
    m_entries.push_back({control, control->geometry(), follow});
    place(m_entries.back());
    return *this;
}

void Stretch::setDesign(QWidget* control, QRect design)
{
    for (Entry& entry : m_entries) {
        if (entry.control == control) {
            entry.design = design;
            place(entry);
        }
    }
}

bool Stretch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_parent && event->type() == QEvent::Resize) {
        for (const Entry& entry : m_entries)
            place(entry);
    }
    return QObject::eventFilter(watched, event);
}

void Stretch::place(const Entry& entry) const
{
    // A control deleted since it was added is skipped, because its QPointer is then null.
    if (!entry.control)
        return;
    const int dx = std::max(0, m_parent->width() - m_design.width());
    const int dy = std::max(0, m_parent->height() - m_design.height());
    const QRect& d = entry.design;
    const Follow& f = entry.follow;
    // Edges, not sizes, are moved: neighbours that share an edge and its share stay joined.
    const int left = d.left() + share(f.left, dx);
    const int top = d.top() + share(f.top, dy);
    const int right = d.left() + d.width() + share(f.right, dx);
    const int bottom = d.top() + d.height() + share(f.bottom, dy);
    entry.control->setGeometry(left, top, right - left, bottom - top);
}

} // namespace qorvane
