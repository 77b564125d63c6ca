#include "crawl/StopAwareWait.h"

#include <condition_variable>
#include <mutex>

namespace qorvane {

bool waitFor(std::stop_token stop, std::chrono::milliseconds duration)
{
    if (duration <= std::chrono::milliseconds::zero())
        return !stop.stop_requested();
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // The stop token's callback notifies this variable, so a stop ends the wait at once.
    wake.wait_for(lock, stop, duration, [] { return false; });
    return !stop.stop_requested();
}

} // namespace qorvane
