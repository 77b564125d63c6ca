#!/usr/bin/env bash
# Times the desktop program from its start until its main window is mapped and until it is drawn
# (its banner on screen), under Xvfb, from a folder holding the shipped data files: best and
# median of ten starts.
#
#   bench/window_startup.sh [BUILD_DIR]     (default: build)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs=10
target=0.5

for tool in "$build/qorvane-desktop" "$build/bench/window_mapped" "$(command -v Xvfb || true)"; do
  [[ -x "$tool" ]] || { echo "missing ${tool:-Xvfb} (build the project; apt install xvfb)" >&2; exit 2; }
done

work="$(mktemp -d)"
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
export DISPLAY="$display"
for _ in $(seq 100); do
  "$build/bench/window_mapped" --probe 2>/dev/null && break || sleep 0.05
done

cp "$build/run/sys.ini" "$build/run/data.mdb" "$build/run/add.dat" "$work/"
cd "$work"
start() { "$build/bench/window_mapped" "$build/qorvane-desktop" 2>/dev/null; }
start >/dev/null # the first start fills caches
for ((i = 0; i < runs; i++)); do
  start
done >"$work/times"
report() {
  cut -d' ' -f"$2" "$work/times" | sort -n | awk -v what="$1" -v t="$target" '
    { v[NR] = $1 }
    END {
      median = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%-8s best %.3f s, median %.3f s over %d starts (target <= %.1f s: %s)\n",
             what, v[1], median, NR, t, (median <= t ? "met" : "NOT met")
    }'
}
report mapped 1
report drawn 2
