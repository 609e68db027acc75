#!/usr/bin/env bash
# Builds Zelkora (Release) in build/ and starts it: ./run.sh [drawing]
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
zk_install_deps
# shellcheck disable=SC2046
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZK_BUILD_TESTS=OFF $(zk_cmake_launcher_args) >/dev/null
cmake --build build --parallel "$(nproc)"
exec ./build/zelkora "$@"
