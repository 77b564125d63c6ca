#pragma once

#include <QApplication>

namespace qorvane {

class MessageBox;

/// The application object, with the program-wide error handler: an exception escaping an
/// event handler is shown as "错误ID：…" and the program carries on.
class SafeApplication : public QApplication {
    Q_OBJECT
public:
    SafeApplication(int& argc, char** argv);

    void setMessageBox(MessageBox* messages) { m_messages = messages; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    MessageBox* m_messages = nullptr;
    bool m_reporting = false;
};

} // namespace qorvane
