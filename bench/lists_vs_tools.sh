#!/usr/bin/env bash
# Times `qorvane dedupe`, `sort` and `shuffle` on ten million numbers with about 30 % repeats
# against gawk '!a[$0]++', LC_ALL=C sort and shuf, all reading the same file and printing to
# /dev/null: the best time of RUNS runs and the highest peak memory of each, then the ratios
# and whether they meet the targets (dedupe 20x gawk, sort 5x sort, shuffle 3x shuf, each with
# a lower peak memory). The outputs are checked against each other once.
#
#   bench/lists_vs_tools.sh [BUILD_DIR]      (default: build; COUNT=… RUNS=… to change)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
count="${COUNT:-10000000}"
runs="${RUNS:-3}"

qorvane="$build/qorvane"
data="$build/bench/number_data"
for tool in "$qorvane" "$data" /usr/bin/time gawk shuf sort; do
  command -v "$tool" >/dev/null || [[ -x "$tool" ]] || {
    echo "missing $tool (build the project; gawk and time are Debian packages)" >&2
    exit 2
  }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
numbers="$work/numbers.txt"
"$data" "$count" 30 >"$numbers"

source "$(dirname "${BASH_SOURCE[0]}")/measure.sh"

# The same results: dedupe as gawk, sort as sort, shuffle a permutation of the input.
check() {
  "$qorvane" dedupe "$numbers" | cmp -s - <(gawk '!a[$0]++' "$numbers") || echo "dedupe differs from gawk"
  "$qorvane" sort "$numbers" | cmp -s - <(LC_ALL=C sort "$numbers") || echo "sort differs from sort"
  "$qorvane" shuffle "$numbers" | LC_ALL=C sort | cmp -s - <(LC_ALL=C sort "$numbers") ||
    echo "shuffle is not a permutation"
}
problems="$(check)"

printf '%s numbers, %s lines repeat an earlier one; best of %s runs, output to /dev/null\n\n' \
  "$count" "$(($(wc -l <"$numbers") - $("$qorvane" dedupe "$numbers" | wc -l)))" "$runs"
printf '%-9s %-18s %9s %10s   %9s %10s   %8s %8s  %s\n' operation tool seconds "peak MB" \
  qorvane "peak MB" faster "less mem" target
failed=0
compare() {
  local op="$1" label="$2" target="$3"
  shift 3
  read -r theirTime theirPeak < <(measure "their-$op" "$@")
  read -r ourTime ourPeak < <(measure "our-$op" "$qorvane" "$op" "$numbers")
  local speed memory verdict
  speed="$(awk -v a="$theirTime" -v b="$ourTime" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 999) }')"
  memory="$(awk -v a="$theirPeak" -v b="$ourPeak" 'BEGIN { printf "%.1f", a / b }')"
  if awk -v s="$speed" -v t="$target" -v a="$theirPeak" -v b="$ourPeak" \
    'BEGIN { exit !(s >= t && b < a) }'; then
    verdict="met (${target}x)"
  else
    verdict="MISSED (${target}x)"
    failed=1
  fi
  printf '%-9s %-18s %9s %10d   %9s %10d   %7sx %7sx  %s\n' "$op" "$label" "$theirTime" \
    $((theirPeak / 1024)) "$ourTime" $((ourPeak / 1024)) "$speed" "$memory" "$verdict"
}
compare dedupe "gawk '!a[\$0]++'" 20 gawk '!a[$0]++' "$numbers"
compare sort "LC_ALL=C sort" 5 env LC_ALL=C sort "$numbers"
compare shuffle "shuf" 3 shuf "$numbers"

if [[ -n "$problems" ]]; then
  echo "$problems"
  exit 1
fi
echo
echo "outputs checked: dedupe equals gawk's, sort equals sort's, shuffle is a permutation"
exit "$failed"
