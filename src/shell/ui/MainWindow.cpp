#include "shell/ui/MainWindow.h"

#include <algorithm>
#include <malloc.h>

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include "base/IniFile.h"
#include "base/ui/Controls.h"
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

QWidget* makePage(QWidget* parent, const char* name, QRect geometry)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QString::fromUtf8(name));
    page->setGeometry(geometry);
    return page;
}

} // namespace

MainWindow::MainWindow(AppContext& context, Options options)
    : m_context(context)
    , m_options(options)
{
    setObjectName(QStringLiteral("窗口"));
    setWindowTitle(QStringLiteral("Qorvane——2012版"));
    setGeometry(50, 50, 869, 694);
    // Smaller, the window would hide controls with no way to reach them.
    setMinimumSize(869, 694);

    m_banner = new BannerWidget(BannerWidget::Kind::Banner, this);
    m_banner->setObjectName(QStringLiteral("图片框3"));
    m_banner->setGeometry(0, 0, 864, 56);

    buildLeftColumn();
    buildPages();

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
    m_leftColumn->setGeometry(0, 56, 128, 584);

    struct PageButton {
        const char* name;
        const char* caption;
        int top;
        Page page;
    };
    const PageButton buttons[] = {
        {"从文件提起", "从文件提取号码", 16, Page::Import},
        {"从网上搜索", "从网上搜索号码", 56, Page::WebSearch},
        {"彩信2", "企业名录搜索", 96, Page::Directory},
        {"处理重复", "处理重复号码", 136, Page::Processing},
        {"生成手机号", "生成手机号码", 176, Page::Generation},
    };
    for (const auto& b : buttons) {
        auto* button = makeButton(m_leftColumn, b.name, b.caption, QRect(8, b.top, 110, 24));
        connect(button, &QPushButton::clicked, this, [this, page = b.page] { showPage(page); });
    }
    auto* sms = makeButton(m_leftColumn, "短信", "短信群发", QRect(8, 216, 110, 24));
    connect(sms, &QPushButton::clicked, this, [this] {
        showPage(Page::Mass);
        m_massView->open(portalAddress("短信"), QStringLiteral("sms"));
    });
    auto* mms = makeButton(m_leftColumn, "彩信", "彩信群发", QRect(8, 256, 110, 24));
    connect(mms, &QPushButton::clicked, this, [this] {
        showPage(Page::Mass);
        m_massView->open(portalAddress("彩信"), QStringLiteral("mms"));
    });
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
    auto set = [this](Page p, QWidget* w) { m_pages[static_cast<std::size_t>(p)] = w; };

    QWidget* welcome = makePage(this, "欢迎界面", QRect(600, 584, 736, 608));
    auto* picture = new BannerWidget(BannerWidget::Kind::Welcome, welcome);
    picture->setObjectName(QStringLiteral("图片框2"));
    picture->setGeometry(126, 94, 512, 352);
    set(Page::Welcome, welcome);

    auto* importPage = new ImportPage(m_context, this);
    importPage->setGeometry(128, 56, 736, 608);
    set(Page::Import, importPage);
    auto* webSearch = new WebSearchPage(m_context, this);
    webSearch->setGeometry(128, 56, 736, 608);
    addExitHook([webSearch] { webSearch->haltAll(); });
    set(Page::WebSearch, webSearch);
    auto* directory = new DirectoryPage(m_context, this);
    directory->setGeometry(128, 56, 736, 624);
    addExitHook([directory] { directory->haltAll(); });
    set(Page::Directory, directory);

    auto* processing = new ProcessingPage(m_context, this);
    processing->setGeometry(680, 416, 736, 608);
    set(Page::Processing, processing);

    auto* generation = new GenerationPage(m_context, this);
    generation->setGeometry(640, 496, 736, 608);
    set(Page::Generation, generation);

    QWidget* mass = makePage(this, "群发", QRect(128, 56, 736, 608));
    m_massView = new WebView(m_options.webEngine, mass);
    m_massView->setObjectName(QStringLiteral("超文本浏览框1"));
    m_massView->setGeometry(-2, -2, 736, 608);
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
}

void MainWindow::layoutPages()
{
    const int width = this->width();
    const int height = this->height();
    // The banner grows with the window from its design width.
    m_banner->setGeometry(0, 0, 864 + std::max(0, width - 869), m_banner->height());
    m_leftColumn->setGeometry(m_leftColumn->x(), m_leftColumn->y(), m_leftColumn->width(), height);
    const QWidget* anchor = page(Page::Import);
    const int left = anchor->x();
    const int top = anchor->y();
    const int pageWidth = static_cast<int>(static_cast<double>(width) - m_leftColumn->width());
    for (Page p :
         {Page::Import, Page::WebSearch, Page::Processing, Page::Generation, Page::Welcome})
        page(p)->setGeometry(left, top, pageWidth, height);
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
