#pragma once

#include "base/Prompts.h"

namespace qorvane {

/// A progress bar nobody sees: for the commands.
class NullProgress : public Progress {
public:
    void setMaximum(std::int64_t) override {}
    void setPosition(std::int64_t) override {}
};

} // namespace qorvane
