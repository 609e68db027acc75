#!/usr/bin/env bash
# Builds the tests and runs them:
#   ./test.sh [FILTER]              in build-test/: Debug at -O1, the everyday run
#   ./test.sh --sanitize [FILTER]   in build-asan/: the same suite under AddressSanitizer and UBSan
# FILTER is a GoogleTest filter, e.g. ./test.sh 'UndoTest*'. CI runs both.
# ZK_JOBS sets how many compilers and test programs run at once (default: every core).
# Every test program runs its tests in a shuffled order (each CTest shard
# shuffles the tests it runs), so that a test that needs what another left
# behind fails here rather than for the developer who runs it alone. The run
# prints the number of its order; ZK_TEST_ORDER=N ./test.sh [FILTER] runs the
# same order again (with the same filter), ZK_TEST_ORDER=0 the order of the
# sources. One program by hand in that order:
#   GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=N build-test/tests/test_selection
# (a shard of it: GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX as CTest sets them,
# see tests/CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
zk_install_deps
jobs=${ZK_JOBS:-$(nproc)}
args=("$@")
sanitize=0
if [[ "${1:-}" == "--sanitize" ]]; then
    sanitize=1
    shift
fi
# GoogleTest shuffles by a number from 1 to 99999 (0 would take one from the clock).
order_number=${ZK_TEST_ORDER:-$(( $(od -An -N4 -tu4 /dev/urandom) % 99999 + 1 ))}
if ! [[ "$order_number" =~ ^[0-9]+$ ]] || (( 10#$order_number > 99999 )); then
    echo "ZK_TEST_ORDER must be a number from 0 (the order of the sources) to 99999" >&2
    exit 2
fi
order_number=$(( 10#$order_number ))
if (( order_number > 0 )); then
    export GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=$order_number
    order="shuffled, order $order_number"
else
    unset GTEST_SHUFFLE GTEST_RANDOM_SEED
    order="in the order of the sources"
fi
again="ZK_TEST_ORDER=$order_number ./test.sh"
if [[ ${#args[@]} -gt 0 ]]; then
    again+=" $(printf '%q ' "${args[@]}")"
    again=${again% }
fi
# -O1: the tests run a good part faster than at -O0. -g1: line tables only,
# which still give function, file and line in every report (and, under the
# sanitizers, make the leak check at exit read far less debug information).
build=build-test
options=(-DZK_SANITIZE=OFF)
if [[ $sanitize -eq 1 ]]; then
    build=build-asan
    options=(-DZK_SANITIZE=ON)
fi
# shellcheck disable=SC2046
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" "${options[@]}" \
    -DZK_BUILD_TESTS=ON $(zk_cmake_launcher_args) >/dev/null
cmake --build "$build" --parallel "$jobs"
export QT_QPA_PLATFORM=offscreen
if [[ $sanitize -eq 1 ]]; then
    # A quarantine of 64 MB instead of 256: a freed block is still held back for
    # 64 MB of allocations after it, and the window tests, which allocate and
    # free their surface images anew for every test, no longer touch fresh pages
    # for each (a third of their time went to page faults).
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:quarantine_size_mb=64"
    # use_tls=0: the leak checker of this compiler crashes on the thread-local
    # storage of unloaded image plugins; without TLS roots it only reports more.
    export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0:use_tls=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
if [[ $# -gt 0 ]]; then
    # Each test program honours GTEST_FILTER; one that has no matching test passes.
    export GTEST_FILTER="$1"
fi
echo "Tests run $order; this order again: $again"
cd "$build"
# The CPU time the finished children of this shell took (user + system), in
# seconds, into children_cpu_s; `times` reports it on its second line. It runs
# in this shell, not in a command substitution, whose children start at zero.
children_cpu() {
    local file
    file=$(mktemp)
    times >"$file"
    children_cpu_s=$(awk 'NR == 2 { split($0, t, /[ ms]+/); print t[1] * 60 + t[2] + t[3] * 60 + t[4] }' "$file")
    rm -f "$file"
}
children_cpu
cpu_before=$children_cpu_s
started_ms=$(( $(date +%s%N) / 1000000 ))
status=0
ctest --output-on-failure --parallel "$jobs" || status=$?
elapsed_ms=$(( $(date +%s%N) / 1000000 - started_ms ))
# The machine may be shared: the CPU-seconds and the load say how much of the
# wall time was the suite's own.
children_cpu
cpu=$(awk -v a="$cpu_before" -v b="$children_cpu_s" 'BEGIN { printf "%.0f", b - a }')
kind=""
if [[ $sanitize -eq 1 ]]; then kind=" under ASan + UBSan"; fi
printf 'Test run wall time%s: %d.%01d s on %d cores (%s CPU-seconds, load %s)\n' "$kind" $(( elapsed_ms / 1000 )) \
    $(( elapsed_ms % 1000 / 100 )) "$(nproc)" "$cpu" "$(cut -d' ' -f1 /proc/loadavg)"
echo "Tests ran $order; this order again: $again"
exit "$status"
