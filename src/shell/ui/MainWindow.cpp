#include "shell/ui/MainWindow.h"

#include <algorithm>
#include <malloc.h>

#include <QButtonGroup>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QWindow>

#include "base/IniFile.h"
#include "base/ui/Controls.h"
#include "base/ui/Stretch.h"
#include "crawl/RunReaper.h"
#include "directory/ui/DirectoryPage.h"
#include "generation/ui/GenerationPage.h"
#include "import/ui/ImportPage.h"
#include "processing/ui/ProcessingPage.h"
#include "shell/ui/BannerWidget.h"
#include "shell/ui/WebView.h"
#include "websearch/ui/WebSearchPage.h"

namespace qorvane {
namespace {

using controls::makeButton;

constexpr int kTrimIntervalMs = 60000;
constexpr int kSideBarIntervalMs = 60000;
constexpr int kExitGraceMs = 200;
/// How long exit waits after the grace period for the stopped searches' threads to be joined.
constexpr int kExitJoinBoundMs = 2000;

/// Section of sys.ini holding the addresses of the operator's pages; empty keys show our own.
constexpr const char* kPortalSection = "网页地址";

constexpr QRect kDesignGeometry(50, 50, 869, 694);
constexpr int kBannerHeight = 56;
constexpr int kColumnWidth = 128;
/// What the pages' controls cover: below it the page area scrolls. Narrower than a page at the
/// design size by a scroll bar, so a window short of height scrolls up and down only.
constexpr QSize kPageAreaMinimum(726, 608);

QWidget* makePage(QWidget* parent, const char* name)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QString::fromUtf8(name));
    return page;
}

} // namespace

MainWindow::MainWindow(AppContext& context, Options options)
    : m_context(context)
    , m_options(options)
{
    setObjectName(QStringLiteral("窗口"));
    setWindowTitle(QStringLiteral("Qorvane——2012版"));

    m_banner = new BannerWidget(BannerWidget::Kind::Banner, this);
    m_banner->setObjectName(QStringLiteral("图片框3"));
    m_banner->setGeometry(0, 0, 864, kBannerHeight);

    buildLeftColumn();
    buildPages();
    fitToScreen(screen()->availableGeometry());

    auto* trim = new QTimer(this);
    trim->setObjectName(QStringLiteral("内存优化"));
    connect(trim, &QTimer::timeout, this, [] {
        // Hands freed heap back to the system, as working-set trimming did; result ignored.
        malloc_trim(0);
    });
    trim->start(kTrimIntervalMs);

    // The side-bar timer lies on the directory page but ticks whether or not it is visible.
    auto* sideBarTimer = new QTimer(page(Page::Directory));
    sideBarTimer->setObjectName(QStringLiteral("时钟13"));
    connect(sideBarTimer, &QTimer::timeout, this,
            [this] { m_sideBar->open(portalAddress("侧栏"), QStringLiteral("sidebar")); });
    sideBarTimer->start(kSideBarIntervalMs);

    m_sideBar->open(portalAddress("侧栏"), QStringLiteral("sidebar"));
}

void MainWindow::buildLeftColumn()
{
    m_leftColumn = new QWidget(this);
    m_leftColumn->setObjectName(QStringLiteral("图片框1"));
    m_leftColumn->setGeometry(0, kBannerHeight, kColumnWidth, 584);
    m_pageButtons = new QButtonGroup(this);
    // The button of the page shown is drawn in the banner's blue.
    m_leftColumn->setStyleSheet(
        QStringLiteral("QPushButton:checked { background: #2f6fb5; color: white;"
                       " border: 1px solid #1f4e8c; border-radius: 3px; }"));

    struct PageButton {
        const char* name;
        const char* caption;
        int top;
        Page page;
        const char* portalKey = nullptr; ///< the page 群发: which of the operator's pages
        const char* bundled = nullptr;
    };
    const PageButton buttons[] = {
        {"从文件提起", "从文件提取号码", 16, Page::Import},
        {"从网上搜索", "从网上搜索号码", 56, Page::WebSearch},
        {"彩信2", "企业名录搜索", 96, Page::Directory},
        {"处理重复", "处理重复号码", 136, Page::Processing},
        {"生成手机号", "生成手机号码", 176, Page::Generation},
        {"短信", "短信群发", 216, Page::Mass, "短信", "sms"},
        {"彩信", "彩信群发", 256, Page::Mass, "彩信", "mms"},
    };
    for (const auto& b : buttons) {
        QPushButton* button = makeButton(m_leftColumn, b.name, b.caption, QRect(8, b.top, 110, 24));
        // Checked while its page shows: the column tells where the user is.
        button->setCheckable(true);
        m_pageButtons->addButton(button);
        QPushButton*& marked = m_buttonOfPage[static_cast<std::size_t>(b.page)];
        if (!marked)
            marked = button;
        connect(button, &QPushButton::clicked, this, [this, b, button] {
            if (!b.portalKey) {
                showPage(b.page);
                return;
            }
            // 短信 and 彩信 share the page 群发; the one clicked is marked.
            m_buttonOfPage[static_cast<std::size_t>(Page::Mass)] = button;
            showPage(Page::Mass);
            m_massView->open(portalAddress(b.portalKey), QString::fromUtf8(b.bundled));
        });
    }
    auto* exit = makeButton(m_leftColumn, "彩信1", "退出", QRect(8, 336, 110, 24));
    connect(exit, &QPushButton::clicked, this, [this] {
        if (confirmExit())
            close();
    });

    auto* frame = new QWidget(m_leftColumn);
    frame->setObjectName(QStringLiteral("图片框4"));
    frame->setGeometry(-2, 366, 128, 288);
    // 144 pixels inside a 128-pixel frame: the view's scroll bar is clipped off.
    m_sideBar = new WebView(m_options.webEngine, frame);
    m_sideBar->setObjectName(QStringLiteral("超文本浏览框2"));
    m_sideBar->setGeometry(0, 0, 144, 288);
}

void MainWindow::buildPages()
{
    // One page area for all pages: below the banner, right of the column. It scrolls when the
    // window is smaller than what the pages' controls cover.
    m_pageArea = new QScrollArea(this);
    m_pageArea->setObjectName(QStringLiteral("页面区"));
    m_pageArea->setFrameShape(QFrame::NoFrame);
    m_pageArea->setFocusPolicy(Qt::NoFocus);
    m_pageArea->setWidgetResizable(true);
    m_pageStack = new QWidget;
    m_pageStack->setObjectName(QStringLiteral("页面"));
    m_pageStack->setMinimumSize(kPageAreaMinimum);
    m_pageStack->installEventFilter(this);
    m_pageArea->setWidget(m_pageStack);
    QWidget* stack = m_pageStack;

    auto set = [this](Page p, QWidget* w) { m_pages[static_cast<std::size_t>(p)] = w; };

    QWidget* welcome = makePage(stack, "欢迎界面");
    auto* picture = new BannerWidget(BannerWidget::Kind::Welcome, welcome);
    picture->setObjectName(QStringLiteral("图片框2"));
    picture->setGeometry(126, 94, 512, 352);
    (new Stretch(welcome, kPageDesignSize))->add(picture, {0.5, 0.5, 0.5, 0.5});
    set(Page::Welcome, welcome);

    set(Page::Import, new ImportPage(m_context, stack));
    auto* webSearch = new WebSearchPage(m_context, stack);
    addExitHook([webSearch] { webSearch->haltAll(); });
    set(Page::WebSearch, webSearch);
    auto* directory = new DirectoryPage(m_context, stack);
    addExitHook([directory] { directory->haltAll(); });
    set(Page::Directory, directory);
    set(Page::Processing, new ProcessingPage(m_context, stack));
    set(Page::Generation, new GenerationPage(m_context, stack));

    QWidget* mass = makePage(stack, "群发");
    m_massView = new WebView(m_options.webEngine, mass);
    m_massView->setObjectName(QStringLiteral("超文本浏览框1"));
    m_massView->setGeometry(-2, -2, 736, 608);
    (new Stretch(mass, kPageDesignSize))->add(m_massView, follow::kGrow);
    set(Page::Mass, mass);

    for (QWidget* p : m_pages)
        p->setVisible(p == welcome);
}

void MainWindow::showPage(Page shown)
{
    constexpr Page kOrder[] = {Page::Import,     Page::WebSearch, Page::Directory, Page::Processing,
                               Page::Generation, Page::Welcome,   Page::Mass};
    for (Page p : kOrder)
        page(p)->setVisible(p == shown);
    if (QPushButton* button = m_buttonOfPage[static_cast<std::size_t>(shown)]) {
        button->setChecked(true);
    } else if (QAbstractButton* marked = m_pageButtons->checkedButton()) {
        // No button shows this page: none is marked.
        m_pageButtons->setExclusive(false);
        marked->setChecked(false);
        m_pageButtons->setExclusive(true);
    }
}

void MainWindow::layoutPages()
{
    const int width = this->width();
    const int height = this->height();
    // The banner grows with the window from its design width.
    m_banner->setGeometry(0, 0, 864 + std::max(0, width - kDesignGeometry.width()), kBannerHeight);
    m_leftColumn->setGeometry(m_leftColumn->x(), m_leftColumn->y(), m_leftColumn->width(), height);
    m_pageArea->setGeometry(kColumnWidth, kBannerHeight, std::max(0, width - kColumnWidth),
                            std::max(0, height - kBannerHeight));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Every page fills the page area; the pages lay out their own controls from there.
    if (watched == m_pageStack && event->type() == QEvent::Resize) {
        for (QWidget* p : m_pages)
            p->setGeometry(m_pageStack->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::fitToScreen(const QRect& available)
{
    // The frame (title bar, borders) is known once the window manager has put it around the
    // window; until then none is assumed, and the window is fitted again when it is known.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    m_fittedFrame = frame;
    const QSize room = available.size().shrunkBy(frame).expandedTo(QSize(1, 1));
    const QSize minimum = kDesignGeometry.size().boundedTo(room);
    setMinimumSize(minimum);
    if (isMaximized() || isFullScreen())
        return;
    const bool placed = testAttribute(Qt::WA_WState_Created) && isVisible();
    const QRect now = placed ? geometry() : kDesignGeometry.translated(available.topLeft());
    const QSize size = now.size().boundedTo(room).expandedTo(minimum);
    // The frame's top left, held inside the available area.
    const QPoint framePos(
        std::clamp(now.left() - frame.left(), available.left(),
                   std::max(available.left(),
                            available.right() + 1 - size.width() - frame.left() - frame.right())),
        std::clamp(now.top() - frame.top(), available.top(),
                   std::max(available.top(), available.bottom() + 1 - size.height() - frame.top() -
                                                 frame.bottom())));
    const QRect fitted(framePos + QPoint(frame.left(), frame.top()), size);
    if (fitted != now || !placed)
        setGeometry(fitted);
}

void MainWindow::followScreen()
{
    QWindow* window = windowHandle();
    if (!window)
        return;
    disconnect(m_screenConnection);
    if (QScreen* screen = window->screen()) {
        m_screenConnection = connect(screen, &QScreen::availableGeometryChanged, this,
                                     [this](const QRect& available) { fitToScreen(available); });
        fitToScreen(screen->availableGeometry());
    }
}

void MainWindow::refitToFrame()
{
    QWindow* window = windowHandle();
    if (window && isVisible() && m_fittedFrame && window->frameMargins() != *m_fittedFrame)
        fitToScreen(window->screen()->availableGeometry());
}

bool MainWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (QWindow* window = windowHandle(); window && !m_screenConnection) {
            connect(window, &QWindow::screenChanged, this, &MainWindow::followScreen,
                    Qt::UniqueConnection);
            followScreen();
            // The window manager's frame (its title bar) becomes known a moment after the
            // window is mapped, and no event says when: look a few times in the first seconds.
            for (int ms : {50, 100, 200, 400, 800, 1600, 3200})
                QTimer::singleShot(ms, this, &MainWindow::refitToFrame);
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        QTimer::singleShot(0, this, &MainWindow::refitToFrame);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void MainWindow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // The web views start once the window's first frame is drawn: the window comes up at once,
    // and the side bar fills in a moment later.
    if (!m_webViewsStarted) {
        m_webViewsStarted = true;
        QTimer::singleShot(0, this, [this] {
            m_sideBar->start();
            m_massView->start();
        });
    }
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPages();
}

bool MainWindow::confirmExit()
{
    if (m_exitConfirmed)
        return true;
    if (m_context.prompts.messages.show("确定要退出！", MessageIcon::Information,
                                        MessageButtons::YesNoDefaultNo) != MessageAnswer::Yes)
        return false;
    m_exitConfirmed = true;
    for (auto& hook : m_exitHooks)
        hook();
    // A short grace period for the workers to see their stop flags; events keep flowing.
    QEventLoop loop;
    QTimer::singleShot(kExitGraceMs, &loop, &QEventLoop::quit);
    loop.exec();
    // Then until the reaper has joined them, within a bound; threads still running after it
    // end with the program (runDesktop).
    RunReaper& reaper = RunReaper::shared();
    if (!reaper.idle()) {
        QElapsedTimer waited;
        waited.start();
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (reaper.idle() || waited.hasExpired(kExitJoinBoundMs))
                loop.quit();
        });
        poll.start();
        loop.exec();
    }
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (confirmExit())
        event->accept();
    else
        event->ignore();
}

QString MainWindow::portalAddress(const char* key) const
{
    return QString::fromStdString(IniFile::load(m_context.iniPath()).value(kPortalSection, key));
}

} // namespace qorvane
