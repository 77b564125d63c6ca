#include "shell/ui/WebView.h"

#include <QFile>
#include <QQuickWidget>
#include <QUrl>
#include <QWebEngineView>

// The bundled pages live in a static library, whose resources must be registered by hand.
static void registerBundledPages()
{
    Q_INIT_RESOURCE(resources);
}

namespace qorvane {
namespace {

QString bundledAddress(const QString& name)
{
    return QStringLiteral("qrc:/portal/") + name + QStringLiteral(".html");
}

} // namespace

WebView::WebView(bool useWebEngine, QWidget* parent)
    : QWidget(parent)
    , m_useEngine(useWebEngine)
{
    static const bool registered = (registerBundledPages(), true);
    (void)registered;
    if (m_useEngine) {
        // The engine draws through Qt Quick, whose widgets need their window's native surface
        // made for them: a window made without one is made anew when the engine starts (a
        // flicker, a new window id). A Qt Quick widget here from the start, never shown, has
        // the window made with that surface the first time; the engine starts later as before.
        auto* surface = new QQuickWidget(this);
        surface->setObjectName(QStringLiteral("surface"));
        surface->hide();
    }
}

void WebView::start()
{
    if (!m_useEngine || m_engine)
        return;
    m_engine = new QWebEngineView(this);
    m_engine->setGeometry(rect());
    m_engine->show();
    if (!m_address.isEmpty())
        open(m_address == bundledAddress(m_fallback) ? QString() : m_address, m_fallback);
}

void WebView::open(const QString& address, const QString& fallback)
{
    m_address = address.isEmpty() ? bundledAddress(fallback) : address;
    m_fallback = fallback;
    auto* view = qobject_cast<QWebEngineView*>(m_engine);
    if (!view)
        return;
    if (address.isEmpty()) {
        // The engine refuses to navigate to qrc: addresses, so the bundled page goes in as HTML.
        QFile page(QStringLiteral(":/portal/") + fallback + QStringLiteral(".html"));
        if (page.open(QIODevice::ReadOnly))
            view->setHtml(QString::fromUtf8(page.readAll()));
        return;
    }
    view->load(QUrl::fromUserInput(m_address));
}

void WebView::resizeEvent(QResizeEvent*)
{
    if (m_engine)
        m_engine->setGeometry(rect());
}

} // namespace qorvane
