#!/usr/bin/env bash
# Start-up of a headless command: `qorvane --version` and `qorvane extract` on an empty file,
# side by side with grep on the same file. Each is started RUNS times in a row (output to a
# file); prints the mean time per start and the peak resident memory of one start.
#
#   bench/startup_vs_grep.sh [BUILD_DIR] [RUNS]     (defaults: build, 300)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-300}"
targetMs=20
targetKb=$((15 * 1024))

qorvane="$build/qorvane"
for tool in "$qorvane" /usr/bin/time; do
  [[ -x "$tool" ]] || { echo "missing $tool (build the project; /usr/bin/time is Debian's 'time')" >&2; exit 2; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
empty="$work/empty.txt"
: >"$empty"
cd "$work" # no sys.ini here: the commands start as a user's would, in the per-user folder
# That folder is made by the first (warming) start, in here rather than in the real home.
export XDG_DATA_HOME="$work/data"

# startup NAME COMMAND...: mean milliseconds per start over $runs starts, and one start's peak.
startup() {
  local name="$1"
  shift
  "$@" >"$work/$name.out" 2>&1 || true # warm the page cache
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do
    "$@" >"$work/$name.out" 2>&1 || true
  done
  end=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/$name.peak" "$@" >"$work/$name.out" 2>&1 || true
  awk -v ns="$((end - start))" -v n="$runs" 'BEGIN { printf "%.2f", ns / n / 1e6 }'
  echo " $(tail -n 1 "$work/$name.peak")"
}

read -r grepMs grepKb < <(startup grep grep -c 13800138000 "$empty")
read -r versionMs versionKb < <(startup version "$qorvane" --version)
read -r extractMs extractKb < <(startup extract "$qorvane" extract "$empty")

printf '%-34s %12s %14s\n' "start-up, $runs starts each" "ms per start" "peak memory"
printf '%-34s %12s %11s KB\n' "grep -c on an empty file" "$grepMs" "$grepKb"
printf '%-34s %12s %11s KB\n' "qorvane --version" "$versionMs" "$versionKb"
printf '%-34s %12s %11s KB\n' "qorvane extract on an empty file" "$extractMs" "$extractKb"
awk -v v="$versionMs" -v e="$extractMs" -v vk="$versionKb" -v ek="$extractKb" \
    -v g="$grepMs" -v tm="$targetMs" -v tk="$targetKb" 'BEGIN {
  worst = v > e ? v : e
  peak = vk > ek ? vk : ek
  met = worst <= tm && peak <= tk
  printf "ratio: qorvane %.1fx grep'"'"'s start-up; target <= %d ms and <= %d KB: %s\n",
         worst / g, tm, tk, (met ? "met" : "NOT met")
  exit !met
}'
