#pragma once

#include <algorithm>
#include <cmath>
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "support/WaitUntil.h"

namespace qorvane::test {

/// The child of `root` with this objectName; fails the test when there is none.
template <typename T = QWidget> T* child(QObject* root, const char* name)
{
    T* found = root->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(found, nullptr) << "no control named " << name;
    return found;
}

/// How far apart two colours are for the eye (the WCAG contrast ratio, 1 to 21); text wants at
/// least 4.5 against its background.
inline double contrastRatio(const QColor& a, const QColor& b)
{
    auto luminance = [](const QColor& c) {
        auto linear = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/// Clicks the button, check box or radio button with this objectName.
inline void click(QObject* root, const char* name)
{
    if (auto* button = child<QAbstractButton>(root, name))
        QTest::mouseClick(button, Qt::LeftButton);
}

/// Runs `step` on the modal window once it is up, while the caller opens it.
inline void whenModalOpens(std::function<void(QWidget*)> step)
{
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [step, poll] {
        if (QWidget* modal = QApplication::activeModalWidget())
            step(modal);
        else
            QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

} // namespace qorvane::test
