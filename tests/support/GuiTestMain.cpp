// Entry point of the window tests: one application object, on the offscreen platform
// unless the caller chose another. The offscreen screen is a desktop's (1920×1080, not the
// plugin's 800×800), so the main window opens at its design size as it would there.
#include <QApplication>
#include <QByteArray>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" QORVANE_OFFSCREEN_SCREENS);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
