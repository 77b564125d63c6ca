# Sourced by the comparison scripts. Needs $runs and $work.

# run_timed OUTPUT NAME COMMAND...: runs it $runs times with its output to OUTPUT; prints the
# best time (seconds) and the highest peak resident memory (KB).
run_timed() {
  local output="$1" name="$2"
  shift 2
  local best="" peak=0 seconds kilobytes
  for ((i = 0; i < runs; i++)); do
    # Bash's clock to the microsecond (time's own is to the hundredth); time for the peak memory.
    local start="$EPOCHREALTIME"
    /usr/bin/time -f "%M" -o "$work/$name.time" "$@" >"$output"
    local end="$EPOCHREALTIME"
    read -r kilobytes <"$work/$name.time"
    seconds="$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')"
    if [[ -z "$best" ]] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best="$seconds"
    fi
    ((kilobytes > peak)) && peak="$kilobytes"
  done
  echo "$best $peak"
}

# measure NAME COMMAND...: as run_timed, the output written to a file and then discarded. Never
# /dev/null: GNU grep, for one, stops at the first match when its output goes there.
measure() {
  local name="$1"
  shift
  run_timed "$work/$name.out" "$name" "$@"
  rm -f "$work/$name.out"
}

# measure_kept NAME COMMAND...: as run_timed, output kept in $work/NAME.out for comparison.
measure_kept() {
  local name="$1"
  shift
  run_timed "$work/$name.out" "$name" "$@"
}
