#!/usr/bin/env bash
# Runs every test program of a built tree in one process per filter, in the
# order of the sources and in the shuffled orders 1 to 10, so that a test
# that needs what another left behind shows up without the whole suite:
#   scripts/order_sweep.sh [BUILD_DIR]        default build-test
# ZK_JOBS programs run at once (default 3). Each failing run is listed with
# the line that repeats it; the status is 1 when any failed.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-test}
jobs=${ZK_JOBS:-3}
filters=('*Store*' '*Ini*' '*Render*' '*Hatch*' '*Hit*:*Pick*' '*Select*' '*Layer*:*Ebene*')
log=$(mktemp -d)
export QT_QPA_PLATFORM=offscreen

runs() {
    for program in "$build"/tests/test_*; do
        [[ -x "$program" && -f "$program" ]] || continue
        for filter in "${filters[@]}"; do
            # Only programs that hold a test of the filter.
            "$program" --gtest_list_tests --gtest_filter="$filter" 2>/dev/null | grep -q '^  ' || continue
            echo "$program|$filter|0"
            for order in 1 2 3 4 5 6 7 8 9 10; do echo "$program|$filter|$order"; done
        done
    done
}

one() {
    IFS='|' read -r program filter order <<<"$1"
    local out
    out="$log/$(basename "$program")_${filter//[^A-Za-z]/_}_$order.txt"
    if [[ $order == 0 ]]; then
        env -u GTEST_SHUFFLE -u GTEST_RANDOM_SEED "$program" --gtest_filter="$filter" >"$out" 2>&1
    elif (( order <= 3 )); then
        GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=$order "$program" --gtest_filter="$filter" >"$out" 2>&1
    else
        GTEST_RANDOM_SEED=$order "$program" --gtest_filter="$filter" --gtest_shuffle >"$out" 2>&1
    fi
    local status=$?
    if (( status != 0 )); then
        echo "FAILED ($status): order $order: $program --gtest_filter='$filter'"
        grep '^\[  FAILED  \]' "$out" | sort -u | head -20
    fi
    return 0
}
export -f one
export log

count=$(runs | wc -l)
echo "$count runs, $jobs at once; logs in $log"
runs | xargs -P "$jobs" -I{} bash -c 'one "$@"' _ {} | tee "$log/summary.txt"
if grep -q '^FAILED' "$log/summary.txt"; then
    echo "some runs failed"
    exit 1
fi
echo "all runs passed"
