#!/usr/bin/env bash
# Times `qorvane extract` with the shipped settings (13 to 19, numbers in groups and full-width
# digits recognised too) against `LC_ALL=C grep -oaE '1[3-9][0-9]{9}'` on generated mixed
# Chinese text and HTML with numbers (UTF-8), in one run: best time of three and peak memory
# of each, the ratio, and whether ours holds every number grep found (it finds more: the
# written forms).
#
#   bench/extract_vs_grep.sh [BUILD_DIR] [MEGABYTES]     (defaults: build, 200)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
megabytes="${2:-200}"
runs=3
target=4
peakTarget=65536 # KB

qorvane="$build/qorvane"
generator="$build/bench/extract_corpus"
for tool in "$qorvane" "$generator" /usr/bin/time; do
  [[ -x "$tool" ]] || { echo "missing $tool (build the project; /usr/bin/time is Debian's 'time')" >&2; exit 2; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
corpus="$work/corpus.txt"
"$generator" "$corpus" "$megabytes"
cat "$corpus" >/dev/null # into the page cache, so neither side pays for the disk

source "$(dirname "${BASH_SOURCE[0]}")/measure.sh"

# The program folder: the shipped settings.
cp "$root/data/sys.ini" "$work/sys.ini"
cd "$work"

read -r grepTime grepPeak < <(measure_kept grep env LC_ALL=C grep -oaE '1[3-9][0-9]{9}' "$corpus")
read -r oursTime oursPeak < <(measure_kept qorvane "$qorvane" extract "$corpus")

matches="$(wc -l <"$work/grep.out")"
ours="$(wc -l <"$work/qorvane.out")"
# Every number grep printed is among ours, as often (comm works on sorted lists as multisets).
missing="$(comm -23 <(LC_ALL=C sort "$work/grep.out") <(LC_ALL=C sort "$work/qorvane.out") | wc -l)"

printf '%-32s %10s %14s\n' "extract, $megabytes MB" "seconds" "peak memory"
printf '%-32s %10s %11s KB\n' "LC_ALL=C grep -oaE" "$grepTime" "$grepPeak"
printf '%-32s %10s %11s KB\n' "qorvane extract" "$oursTime" "$oursPeak"
awk -v g="$grepTime" -v q="$oursTime" -v t="$target" -v n="$matches" -v o="$ours" \
    -v m="$missing" -v p="$oursPeak" -v pt="$peakTarget" 'BEGIN {
  r = q > 0 ? g / q : 0
  printf "ratio: %.2fx faster than grep (target >= %.1fx: %s); peak %d KB (target < %d KB: %s)\n",
         r, t, (r >= t ? "met" : "NOT met"), p, pt, (p < pt ? "met" : "NOT met")
  printf "grep found %d numbers, qorvane %d; grep numbers missing from ours: %d\n", n, o, m
  exit !(r >= t && p < pt && m == 0)
}'
