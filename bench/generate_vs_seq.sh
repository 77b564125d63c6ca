#!/usr/bin/env bash
# Times `qorvane generate` on 1,000 segments (10 million numbers) against GNU seq printing the
# same 10 million integers, both to /dev/null: best time of five and peak memory of each, the
# ratio, and whether both print the same lines. Then the NumberList side (generation_bench) and
# the page itself, headless (generation_page_bench: time, stalls, peak memory per number; run it
# as `generation_page_bench 36565` for a whole province).
#
#   bench/generate_vs_seq.sh [BUILD_DIR]     (default: build)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs=5

qorvane="$build/qorvane"
bench="$build/bench/generation_bench"
pageBench="$build/bench/generation_page_bench"
for tool in "$qorvane" "$bench" "$pageBench" /usr/bin/time; do
  [[ -x "$tool" ]] || { echo "missing $tool (build the project; /usr/bin/time is Debian's 'time')" >&2; exit 2; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Segments 1390000 … 1390999: their numbers are exactly 13900000000 … 13909999999.
mapfile -t segments < <(seq 1390000 1390999)

source "$(dirname "${BASH_SOURCE[0]}")/measure.sh"

read -r seqTime seqPeak < <(measure seq seq 13900000000 13909999999)
read -r oursTime oursPeak < <(measure qorvane "$qorvane" generate "${segments[@]}")

same="yes"
[[ "$(seq 13900000000 13909999999 | md5sum)" == "$("$qorvane" generate "${segments[@]}" | md5sum)" ]] || same="NO"

printf '%-34s %10s %14s\n' "10,000,000 numbers to /dev/null" "seconds" "peak memory"
printf '%-34s %10s %11s KB\n' "seq 13900000000 13909999999" "$seqTime" "$seqPeak"
printf '%-34s %10s %11s KB\n' "qorvane generate (1,000 segments)" "$oursTime" "$oursPeak"
awk -v s="$seqTime" -v q="$oursTime" -v same="$same" 'BEGIN {
  r = q > 0 ? s / q : 0
  printf "ratio: %.2fx the speed of seq (target >= 1: %s); same output: %s\n",
         r, (r >= 1 ? "met" : "NOT met"), same
}'

echo
echo "NumberList (the page's road):"
"$bench" --benchmark_min_time=0.5 2>&1 | grep -v '^\*\*\*WARNING'

echo
QT_QPA_PLATFORM=offscreen "$pageBench" 1000 2>&1 | grep -v XDG_RUNTIME_DIR
# The same onto a list of 30 million: the list grows in place, so the peak per number holds.
QT_QPA_PLATFORM=offscreen "$pageBench" 1000 3000 2>&1 | grep -v XDG_RUNTIME_DIR
