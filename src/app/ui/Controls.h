#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QString>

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

inline QPushButton* makeButton(QWidget* parent, const char* name, const char* caption,
                               QRect geometry)
{
    return make<QPushButton>(parent, name, caption, geometry);
}

inline QLabel* makeLabel(QWidget* parent, const char* name, const char* caption, QRect geometry)
{
    return make<QLabel>(parent, name, caption, geometry);
}

inline QGroupBox* makeGroup(QWidget* parent, const char* name, const char* caption, QRect geometry)
{
    return make<QGroupBox>(parent, name, caption, geometry);
}

} // namespace qorvane::controls
