#pragma once

#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTimer>

namespace qorvane::controls {

/// A UTF-8 literal as a QString: captions and design names are written as UTF-8 in the code.
inline QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

/// A control with its design name (objectName), caption and geometry, as the pages lay them out.
template <typename Control>
Control* make(QWidget* parent, const char* name, const char* caption, QRect geometry)
{
    auto* control = new Control(text(caption), parent);
    control->setObjectName(text(name));
    control->setGeometry(geometry);
    return control;
}

/// Makes a label's font smaller, down to `minPixelSize`, until its caption fits its design box:
/// the design sizes were made for a font with tighter lines than the CJK fonts at hand.
inline void shrinkToFit(QLabel* label, int minPixelSize = 9)
{
    QFont font = label->font();
    int size = QFontInfo(font).pixelSize();
    const int flags =
        (label->wordWrap() ? Qt::TextWordWrap : 0) | static_cast<int>(label->alignment());
    while (size > minPixelSize) {
        const QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, label->width(), 100000),
                                                             flags, label->text());
        if (needed.width() <= label->width() && needed.height() <= label->height())
            break;
        font.setPixelSize(--size);
    }
    label->setFont(font);
}

inline QPushButton* makeButton(QWidget* parent, const char* name, const char* caption,
                               QRect geometry)
{
    return make<QPushButton>(parent, name, caption, geometry);
}

inline QLabel* makeLabel(QWidget* parent, const char* name, const char* caption, QRect geometry)
{
    auto* label = make<QLabel>(parent, name, caption, geometry);
    shrinkToFit(label);
    return label;
}

/// A label of several lines, wrapped at its box's width and shrunk until they all fit.
inline QLabel* makeNote(QWidget* parent, const char* name, const char* caption, QRect geometry)
{
    auto* label = make<QLabel>(parent, name, caption, geometry);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    shrinkToFit(label);
    return label;
}

/// The part of a group box inside its frame, below its title, as the style draws it.
inline QRect frameContents(const QGroupBox* box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.lineWidth = 1;
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents,
                                        box);
}

/// Moves the children that the design placed on the group box's top border (which this style
/// draws under the title, not through it) just inside it, keeping their size.
inline void keepInsideFrame(QGroupBox* box)
{
    const int top = frameContents(box).top();
    for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->y() < top)
            child->move(child->x(), top);
    }
}

/// Selects the whole text of `edit` whenever it takes the focus, by key or by click, so that
/// what is typed replaces it.
inline void selectAllOnFocus(QLineEdit* edit)
{
    struct SelectAll : QObject {
        using QObject::QObject;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // After the event: a click places the cursor once focus has come.
            if (event->type() == QEvent::FocusIn)
                QTimer::singleShot(
                    0, watched, [edit = static_cast<QLineEdit*>(watched)] { edit->selectAll(); });
            return false;
        }
    };
    edit->installEventFilter(new SelectAll(edit));
}

inline QGroupBox* makeGroup(QWidget* parent, const char* name, const char* caption, QRect geometry)
{
    return make<QGroupBox>(parent, name, caption, geometry);
}

} // namespace qorvane::controls
