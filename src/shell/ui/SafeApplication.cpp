#include "shell/ui/SafeApplication.h"

#include <cstdio>

#include "base/ErrorReport.h"
#include "base/Prompts.h"

namespace qorvane {

SafeApplication::SafeApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool SafeApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        std::string text = formatRuntimeError(describeException(std::current_exception()));
        // An error while the report itself is up would stack boxes without end.
        if (m_messages && !m_reporting) {
            m_reporting = true;
            m_messages->show(text);
            m_reporting = false;
        } else {
            std::fprintf(stderr, "%s\n", text.c_str());
        }
        return false;
    }
}

} // namespace qorvane
