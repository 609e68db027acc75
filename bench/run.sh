#!/usr/bin/env bash
# Builds Release and runs the benchmark programs: bench/run.sh [name]
# Each prints its figures as "figure: <name> = <value> <unit>" and its goals as "goal: <name> <= <value>".
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zk_install_deps
# shellcheck disable=SC2046
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZK_BUILD_TESTS=OFF -DZK_BUILD_BENCH=ON $(zk_cmake_launcher_args) >/dev/null
cmake --build build-bench --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
for prog in build-bench/bench/*_bench; do
    name=$(basename "$prog" _bench)
    if [[ $# -gt 0 && "$1" != "$name" ]]; then continue; fi
    echo "== $name"
    "$prog" --benchmark_min_time=0.5
done
