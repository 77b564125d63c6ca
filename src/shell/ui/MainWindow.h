#pragma once

#include <array>
#include <functional>
#include <vector>

#include <QWidget>

#include "numbers/AppContext.h"

class QPushButton;
class QTimer;

namespace qorvane {

class WebView;

/// The main window: banner, the left column of page buttons with the side bar, and the stack
/// of pages of which one is visible. Controls carry their design names as objectName.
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

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLeftColumn();
    void buildPages();
    void layoutPages();
    QString portalAddress(const char* key) const;

    AppContext& m_context;
    Options m_options;
    QWidget* m_banner = nullptr;
    QWidget* m_leftColumn = nullptr;
    WebView* m_sideBar = nullptr;
    WebView* m_massView = nullptr;
    std::array<QWidget*, 7> m_pages{};
    std::vector<std::function<void()>> m_exitHooks;
    bool m_exitConfirmed = false;
    bool m_webViewsStarted = false;
};

} // namespace qorvane
