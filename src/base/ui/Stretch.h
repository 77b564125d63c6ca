#pragma once

#include <vector>

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

class QWidget;

namespace qorvane {

/// What a control takes of the room its parent has beyond its design size: its left and top
/// edges move by `left` and `top` times the extra width and height, its right and bottom edges
/// by `right` and `bottom` times them (each from 0 to 1). Two controls that share an edge in the
/// design and give it the same share keep sharing it.
struct Follow {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

namespace follow {
inline constexpr Follow kGrow{0, 0, 1, 1};      ///< a list or text area: all the room
inline constexpr Follow kWiden{0, 0, 1, 0};     ///< as wide as the parent allows
inline constexpr Follow kDown{0, 1, 0, 1};      ///< stays at the bottom
inline constexpr Follow kDownWiden{0, 1, 1, 1}; ///< a bar along the bottom
inline constexpr Follow kRight{1, 0, 1, 0};     ///< stays at the right
inline constexpr Follow kRightDown{1, 1, 1, 1}; ///< stays in the bottom right corner
} // namespace follow

/// A page's size in the main window at the window's design size (869×694 less the left column
/// and the banner): the size at which the pages' controls stand where the design puts them.
inline constexpr QSize kPageDesignSize{741, 638};

/// Lays the controls of one parent out over the design's fixed geometry: while the parent is no
/// larger than `designSize` each control keeps the geometry it had when it was added; beyond it
/// each moves and grows by its share of the extra room. So the design is the minimum, and lists
/// take what a larger window gives.
class Stretch : public QObject {
    Q_OBJECT
public:
    Stretch(QWidget* parent, QSize designSize);

    /// `control`, a child of the parent, follows it by `follow` from its present geometry.
    Stretch& add(QWidget* control, Follow follow);
    /// Gives an added control another design geometry (a list that makes room for another
    /// control below it, say) and places it by that.
    void setDesign(QWidget* control, QRect design);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> control;
        QRect design;
        Follow follow;
    };

    void place(const Entry& entry) const;

    QWidget* m_parent;
    QSize m_design;
    std::vector<Entry> m_entries;
};

} // namespace qorvane
