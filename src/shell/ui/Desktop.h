#pragma once

namespace qorvane {

/// Starts the desktop program in its program folder (a leading --dir DIR, the current
/// directory when it holds sys.ini, or the per-user folder); returns when its window closes.
int runDesktop(int argc, char** argv);

} // namespace qorvane
