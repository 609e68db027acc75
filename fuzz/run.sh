#!/usr/bin/env bash
# Builds the drawing reader's libFuzzer target with clang (ASan + UBSan) and
# fuzzes it, starting from the fixture drawings: fuzz/run.sh [seconds, default 60]
# Not part of ./test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

need=()
command -v clang++ >/dev/null 2>&1 || need+=(clang)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-14-dev)
if [[ ${#need[@]} -gt 0 ]]; then
    sudo=""
    [[ $(id -u) -ne 0 ]] && sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

out=build-fuzz
mkdir -p "$out/corpus"
# The program's libraries, instrumented for fuzzing (moc and all, as CMake builds them).
CC=clang CXX=clang++ cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZK_BUILD_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$out" --parallel "$(nproc)" --target zelkora_core
qt_flags=$(pkg-config --cflags Qt6Core Qt6Gui Qt6Widgets Qt6PrintSupport Qt6Svg)
qt_libs=$(pkg-config --libs Qt6Core Qt6Gui Qt6Widgets Qt6PrintSupport Qt6Svg)
clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -Isrc $qt_flags \
    fuzz/drawing_reader_fuzz.cpp -Wl,--start-group "$out"/src/libzelkora_core.a "$out"/src/libzk_model.a \
    "$out"/src/libzk_platform.a -Wl,--end-group $qt_libs -o "$out/drawing_reader_fuzz"

cp -n tests/fixtures/drawings/* "$out/corpus/" 2>/dev/null || true
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
"$out/drawing_reader_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=200000 \
    "$out/corpus" tests/fixtures/drawings
