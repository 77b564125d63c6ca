#pragma once

#include <functional>
#include <thread>

namespace qorvane {

/// Starts a thread of the text readers. Like std::jthread's constructor it throws
/// std::system_error when the system has no thread to give; the readers then read in one pass.
std::jthread startReaderThread(std::function<void()> work);

/// For tests, which cannot run a system out of threads: of the starts from now on, the first
/// `succeeding` work and every later one fails as such a system makes it fail. A negative count
/// lets every start work again.
void failReaderThreadsAfter(int succeeding);

} // namespace qorvane
