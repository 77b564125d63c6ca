#pragma once

#include <QString>
#include <QWidget>

namespace qorvane {

/// An HTML view showing one of the operator's pages. An empty address shows the page of
/// that name bundled with the program. Without a web engine (tests) it only keeps the address.
/// The engine takes a good part of a second to start, so it starts only when start() is called
/// (once the window is on screen); what was opened before is loaded then.
class WebView : public QWidget {
    Q_OBJECT
public:
    WebView(bool useWebEngine, QWidget* parent);

    /// Loads `address`, or the bundled page `fallback` ("sidebar", "sms", "mms") when it is empty.
    void open(const QString& address, const QString& fallback);
    /// The address last loaded.
    QString address() const { return m_address; }
    /// Creates the web engine's view, if this view has one, and loads the address opened.
    void start();

private:
    bool m_useEngine;
    QWidget* m_engine = nullptr;
    QString m_address;
    QString m_fallback;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace qorvane
