#pragma once

#include <functional>

#include <QAbstractButton>
#include <QApplication>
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
