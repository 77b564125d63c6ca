/*
 * Shows a page in a QWebEngineView child when the constructor is asked for one; open() records the
 * address either way, and resizing keeps the view filling the widget.
 */
#include "app/ui/WebView.h"

#include <QUrl>
#include <QWebEngineView>

namespace qorvane {

WebView::WebView(bool useWebEngine, QWidget* parent) : QWidget(parent)
{
    if (useWebEngine)
        m_engine = new QWebEngineView(this);
}

void WebView::open(const QString& address, const QString& fallback)
{
    // With no address, the fallback names a bundled page: "help" gives "qrc:/portal/help.html".
    m_address = address.isEmpty() ? QStringLiteral("qrc:/portal/") + fallback + QStringLiteral(".html")
                                   : address;
    if (auto* view = qobject_cast<QWebEngineView*>(m_engine))
        view->load(QUrl::fromUserInput(m_address));
}

void WebView::resizeEvent(QResizeEvent*)
{
    if (m_engine)
        m_engine->setGeometry(rect());
}

} // namespace qorvane
