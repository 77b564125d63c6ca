#!/usr/bin/env bash
# Builds the fuzz targets out of tree (build-fuzz/) with clang and libFuzzer, then runs each for
# SECONDS, one after another: fuzz/run.sh SECONDS [TARGET...] (all targets when none is named).
# Each target's corpus grows in build-fuzz/corpus/TARGET, seeded from tests/data; a crashing
# input lands in build-fuzz/artifacts/TARGET. Exits non-zero when any target found something.
set -euo pipefail

if [[ $# -lt 1 || ! $1 =~ ^[0-9]+$ ]]; then
    echo "usage: $0 SECONDS [TARGET...]" >&2
    exit 2
fi
seconds=$1
shift
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${QORVANE_FUZZ_DIR:-$root/build-fuzz}"
all=(fuzz_text fuzz_xls fuzz_xlsx fuzz_doc fuzz_docx fuzz_ooxml fuzz_pagescan fuzz_directory
    fuzz_segments)
targets=("$@")
if ((${#targets[@]} == 0)); then targets=("${all[@]}"); fi

# The project's own build dependencies, then clang and its libFuzzer runtime.
"$root/scripts/install-deps.sh"
missing=()
command -v clang >/dev/null && command -v clang++ >/dev/null || missing+=(clang)
dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q 'install ok installed' ||
    missing+=(libclang-rt-14-dev)
if ((${#missing[@]} > 0)); then
    sudo=""
    if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# -O1 keeps the code close to the source for the reports; assertions stay on.
cmake -S "$root" -B "$out" -G Ninja -DQORVANE_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Fuzz -DCMAKE_C_FLAGS_FUZZ="-O1 -g" -DCMAKE_CXX_FLAGS_FUZZ="-O1 -g" \
    >/dev/null
cmake --build "$out" --target "${targets[@]}" -j 2

# The fixtures each target starts from, copied into a seed folder made afresh.
seeds_of() {
    local data="$root/tests/data"
    case $1 in
    fuzz_text) echo "$data"/import/*.txt "$data"/import/*.html "$data"/import/*.fods ;;
    fuzz_xls) echo "$data"/import/*.xls ;;
    fuzz_xlsx) echo "$data"/import/*.xlsx ;;
    fuzz_doc) echo "$data"/import/*.doc ;;
    fuzz_docx) echo "$data"/import/*.docx ;;
    # The fixtures' packages as lists of parts (see fuzz_ooxml.cpp).
    fuzz_ooxml) echo "$root"/fuzz/seeds/*.parts ;;
    fuzz_pagescan) echo "$data"/directory/*.html "$data"/import/*.html "$data"/import/*.txt ;;
    fuzz_directory) echo "$data"/directory/*.html ;;
    fuzz_segments) echo "$root"/fuzz/seeds/*.segments ;;
    esac
}

# Leaks inside the libraries behind the readers that the readers cannot free.
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

failed=()
for target in "${targets[@]}"; do
    corpus="$out/corpus/$target"
    seeds="$out/seeds/$target"
    artifacts="$out/artifacts/$target"
    tmp="$out/tmp/$target"
    rm -rf "$seeds" "$tmp"
    mkdir -p "$corpus" "$seeds" "$artifacts" "$out/logs" "$tmp"
    # shellcheck disable=SC2046
    cp $(seeds_of "$target") "$seeds/"
    echo "== $target: ${seconds}s"
    status=0
    # The suppressions name libfreexl and libgsf, which LeakSanitizer's fast unwinder cannot see
    # behind glib's frames: those targets unwind the slow way.
    unwind=""
    case $target in fuzz_xls | fuzz_doc) unwind="fast_unwind_on_malloc=0" ;; esac
    # libfreexl believes the string lengths a workbook states and may ask for more memory than
    # the limit allows: the .xls target runs in a child process, which libFuzzer restarts after
    # such an out-of-memory, so that one damaged length does not end the run. Crashes, leaks and
    # time-outs still end it.
    mode=()
    case $target in fuzz_xls) mode=(-fork=1 -ignore_ooms=1) ;; esac
    # The target's own temporary files go to a folder removed afterwards, even after a crash.
    ASAN_OPTIONS="${unwind}${ASAN_OPTIONS:+:$ASAN_OPTIONS}" TMPDIR="$tmp" "$out/fuzz/$target" "$corpus" "$seeds" \
        "${mode[@]}" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" 2>&1 | tee "$out/logs/$target.log" | grep -v '^#' ||
        status=${PIPESTATUS[0]}
    # A crash leaves the target's own folder behind; a clean run must leave nothing.
    if ((status == 0)) && [[ -n $(ls -A "$tmp") ]]; then
        echo "$target left temporary files behind:" && ls -A "$tmp"
        status=1
    fi
    rm -rf "$tmp"
    if ((status != 0)); then failed+=("$target"); fi
    grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec)' \
        "$out/logs/$target.log" || true
    echo "corpus: $(ls "$corpus" | wc -l) inputs"
done

if ((${#failed[@]} > 0)); then
    echo "found something: ${failed[*]} (inputs in $out/artifacts, logs in $out/logs)"
    exit 1
fi
