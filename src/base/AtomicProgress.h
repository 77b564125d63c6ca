#pragma once

#include <atomic>

#include "base/Prompts.h"

namespace qorvane {

/// A progress bar a worker thread may drive: it only stores the values, and the UI thread reads
/// them on a timer and shows them.
class AtomicProgress : public Progress {
public:
    void setMaximum(std::int64_t maximum) override
    {
        m_maximum.store(maximum, std::memory_order_relaxed);
    }
    void setPosition(std::int64_t position) override
    {
        m_position.store(position, std::memory_order_relaxed);
    }
    std::int64_t maximum() const { return m_maximum.load(std::memory_order_relaxed); }
    std::int64_t position() const { return m_position.load(std::memory_order_relaxed); }

private:
    std::atomic<std::int64_t> m_maximum{0};
    std::atomic<std::int64_t> m_position{0};
};

} // namespace qorvane
