#include "base/ui/PageWorker.h"

#include <QObject>

namespace qorvane {

PageWorker::PageWorker()
    : m_receiver(std::make_unique<QObject>())
{
}

PageWorker::~PageWorker()
{
    m_thread.request_stop();
    if (m_thread.joinable())
        m_thread.join();
    // The receiver goes after the join: a delivery the job queued on its way out goes with it.
    m_receiver.reset();
}

bool PageWorker::launch(std::function<void(std::stop_token)> work, std::function<void()> deliver)
{
    if (m_running)
        return false;
    m_running = true;
    m_thread = std::jthread([this, receiver = m_receiver.get(), work = std::move(work),
                             deliver = std::move(deliver)](std::stop_token stop) mutable {
        work(std::move(stop));
        QMetaObject::invokeMethod(
            receiver,
            [this, deliver = std::move(deliver)] {
                // The job posted this as its last step: the join is at most a moment's wait.
                if (m_thread.joinable())
                    m_thread.join();
                m_running = false;
                deliver();
            },
            Qt::QueuedConnection);
    });
    return true;
}

} // namespace qorvane
