#pragma once

#include "base/ProgramDir.h"
#include "base/Prompts.h"
#include "numbers/NumberRules.h"

namespace qorvane {

/// What the whole program shares: where its files are, the current number rules, and the
/// front end's dialogs. Built once at start-up and handed down.
struct AppContext {
    ProgramDir programDir;
    /// Replaced as a whole when the settings window is confirmed; read by every operation.
    NumberRules rules;
    Prompts prompts;

    std::filesystem::path iniPath() const { return programDir.file("sys.ini"); }
};

} // namespace qorvane
