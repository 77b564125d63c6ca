#pragma once

#include <exception>
#include <stop_token>

#include "base/Prompts.h"

namespace qorvane {

/// Thrown by StoppableProgress once its work has been asked to stop. The work unwinds, and
/// whoever ran it drops what it made.
struct WorkStopped : std::exception {
    const char* what() const noexcept override { return "stopped"; }
};

/// Whether `error` is a WorkStopped.
inline bool isWorkStopped(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const WorkStopped&) {
        return true;
    } catch (...) {
    }
    return false;
}

/// Passes a work's progress on and ends the work at its next report after a stop request: the
/// list operations report as they go, so they need no stop token of their own. Their result is
/// made on a copy, which the caller drops.
class StoppableProgress : public Progress {
public:
    StoppableProgress(Progress& inner, std::stop_token stop)
        : m_inner(inner)
        , m_stop(std::move(stop))
    {
    }
    void setMaximum(std::int64_t maximum) override
    {
        check();
        m_inner.setMaximum(maximum);
    }
    void setPosition(std::int64_t position) override
    {
        check();
        m_inner.setPosition(position);
    }

private:
    void check() const
    {
        if (m_stop.stop_requested())
            throw WorkStopped();
    }

    Progress& m_inner;
    std::stop_token m_stop;
};

} // namespace qorvane
