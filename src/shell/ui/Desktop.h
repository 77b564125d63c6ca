#pragma once

namespace qorvane {

/// Starts the desktop program in the current directory; returns when its window closes.
int runDesktop(int argc, char** argv);

} // namespace qorvane
