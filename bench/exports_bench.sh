#!/usr/bin/env bash
# Times each grouping export (prefix, repeat, region, carrier) and the batch export on ten
# million numbers with about 30 % repeats, each benchmark in a process of its own so that its
# peak memory is its own: wall and CPU time per export, files written, and the peak resident
# memory beside the list's own size. Each grouping reads the list once, so prefix/7 over 100,000
# segments (100,000 files) costs about what prefix/3 (tens of files) costs, plus the files.
#
#   bench/exports_bench.sh [BUILD_DIR]     (default: build)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
bench="$build/bench/export_bench"
[[ -x "$bench" ]] || { echo "missing $bench (build the project)" >&2; exit 2; }

benchmarks=(
  "listOnly/2000"
  "prefixExport/3/2000"
  "prefixExport/7/2000"
  "prefixExport/7/100000"
  "repeatExport"
  "regionExport/2000"
  "regionExport/100000"
  "carrierExport"
  "batchExport"
)

printf '%-28s %10s %10s %9s %10s %9s\n' "10,000,000 numbers" "wall ms" "CPU ms" "files" "peak MB" "list MB"
for name in "${benchmarks[@]}"; do
  # CSV: name,iterations,real_time,cpu_time,time_unit,…,"files","left","list_MB","peak_MB"
  "$bench" --benchmark_filter="^${name}(/iterations:[0-9]+)?\$" --benchmark_format=csv 2>/dev/null |
    awk -F, -v name="$name" '
      NR == 1 { for (i = 1; i <= NF; i++) { gsub(/"/, "", $i); col[$i] = i } next }
      {
        files = ("files" in col) ? $col["files"] : ""
        list = ("list_MB" in col) ? $col["list_MB"] : ""
        printf "%-28s %10.0f %10.0f %9s %10.0f %9s\n", name, $3, $4, files, $col["peak_MB"],
               (list == "" ? "" : sprintf("%.0f", list))
      }'
done
echo "peak MB includes generating the list (about 135 MB: the list and the numbers issued so far)."
