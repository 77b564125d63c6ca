#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include <QMargins>
#include <QWidget>

#include "numbers/AppContext.h"

class QButtonGroup;
class QPushButton;
class QScrollArea;
class QTimer;

namespace qorvane {

class WebView;

/// The main window: banner, the left column of page buttons with the side bar, and the stack
/// of pages of which one is visible. Controls carry their design names as objectName.
///
/// The pages share one page area, which scrolls when the window is smaller than the design;
/// the window never asks for more than its screen offers. The button of the page shown is
/// marked (checked).
class MainWindow : public QWidget {
    Q_OBJECT
public:
    enum class Page { Import, WebSearch, Directory, Processing, Generation, Welcome, Mass };

    struct Options {
        /// Off in tests: the HTML views then only record their addresses.
        bool webEngine = true;
    };

    MainWindow(AppContext& context, Options options);

    void showPage(Page page);
    QWidget* page(Page page) const { return m_pages[static_cast<std::size_t>(page)]; }

    /// Called on a confirmed exit, before the short grace period; subsystems stop their work here.
    void addExitHook(std::function<void()> hook) { m_exitHooks.push_back(std::move(hook)); }

    /// Asks "确定要退出！"; on Yes stops the searches, waits 0.2 s, then at most 2 s more until
    /// the reaper has joined their threads, and returns true.
    bool confirmExit();

    /// Fits the window to a screen whose free area (less panels and task bars) is `available`:
    /// its minimum is the design size or the room there is, whichever is smaller, and a window
    /// that would run off that area is made smaller and moved onto it. Done at start, when the
    /// window's frame becomes known and when the screen changes.
    void fitToScreen(const QRect& available);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLeftColumn();
    void buildPages();
    void layoutPages();
    void followScreen();
    /// Fits the window again once the window manager's frame around it is known or changed.
    void refitToFrame();
    QString portalAddress(const char* key) const;

    AppContext& m_context;
    Options m_options;
    QWidget* m_banner = nullptr;
    QWidget* m_leftColumn = nullptr;
    WebView* m_sideBar = nullptr;
    WebView* m_massView = nullptr;
    QScrollArea* m_pageArea = nullptr;
    QWidget* m_pageStack = nullptr;
    std::array<QWidget*, 7> m_pages{};
    /// The page buttons, checked while their page shows (短信 and 彩信 share 群发).
    QButtonGroup* m_pageButtons = nullptr;
    std::array<QPushButton*, 7> m_buttonOfPage{};
    /// The frame (title bar, borders) the window was last fitted with; null before the first.
    std::optional<QMargins> m_fittedFrame;
    QMetaObject::Connection m_screenConnection;
    std::vector<std::function<void()>> m_exitHooks;
    bool m_exitConfirmed = false;
    bool m_webViewsStarted = false;
};

} // namespace qorvane
