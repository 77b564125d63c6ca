#!/usr/bin/env bash
# Builds out of tree with a sanitizer and runs every test:
#   scripts/sanitize.sh address    AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)
#   scripts/sanitize.sh thread     ThreadSanitizer (build-tsan/)
# Not part of the test command: it builds the whole project a second time. The tests' time
# bounds are stretched (QORVANE_TEST_TIME_SCALE), since a sanitized build runs several times slower.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kind="${1:-}"
case "$kind" in
  address) sanitizers="address;undefined"; dir="$root/build-asan"; scale=4 ;;
  thread) sanitizers="thread"; dir="$root/build-tsan"; scale=6 ;;
  *) echo "usage: scripts/sanitize.sh address|thread" >&2; exit 2 ;;
esac
shift

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQORVANE_SANITIZE="$sanitizers" -DQORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir"

export QORVANE_TEST_TIME_SCALE="$scale"
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Qt's and the system libraries' own leaks are not ours to fix; the program's are caught by the
# address checks all the same.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
# The loopback test server's library is not instrumented: its own threads are not checked.
export TSAN_OPTIONS="suppressions=$root/tests/support/tsan-suppressions.txt:halt_on_error=1"
cd "$dir"
ctest --output-on-failure --parallel "$(nproc)" "$@"
