#include "generation/GenerationRun.h"

#include <new>

#include "generation/Segment.h"
#include "generation/SegmentExpansion.h"

namespace qorvane {

GenerationRun::GenerationRun(std::vector<std::string> segments, std::function<void()> onFinished)
    : m_segments(std::move(segments))
    , m_onFinished(std::move(onFinished))
    , m_total(static_cast<std::uint64_t>(m_segments.size()) * kNumbersPerSegment)
    , m_thread([this](std::stop_token stop) { run(stop); })
{
}

GenerationRun::~GenerationRun()
{
    m_thread.request_stop();
    if (m_thread.joinable())
        m_thread.join();
}

void GenerationRun::run(std::stop_token stop)
{
    bool completed = false;
    try {
        completed = expandSegments(m_segments, m_numbers, stop, &m_generated);
    } catch (const std::bad_alloc&) {
        m_outOfMemory = true;
    }
    if (!completed)
        m_numbers = NumberList();
    if (m_onFinished)
        m_onFinished();
}

NumberList GenerationRun::takeNumbers()
{
    if (m_thread.joinable())
        m_thread.join();
    return std::move(m_numbers);
}

} // namespace qorvane
