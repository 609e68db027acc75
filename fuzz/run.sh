#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan, build-fuzz/) and fuzzes
# each in turn on one core, starting from the sample inputs below:
#   fuzz/run.sh [seconds per target, default 60] [target ...]
# Targets: drawing_reader ini_file hatch_patterns line_styles expression number_lists metafile_player rtf_text macro.
# Prints one line per target, "figure: fuzz_<target> = <n> execs/s", and where
# a target stopped on a finding, the file that holds the input. Inputs are at
# most FUZZ_MAX_LEN bytes (default 4096).
# Not part of ./test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds="${1:-60}"
shift || true

source scripts/deps.sh
zk_install_deps
zk_install_fuzz_deps

out=build-fuzz
# shellcheck disable=SC2046
CC=clang CXX=clang++ cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZK_BUILD_TESTS=OFF \
    -DZK_BUILD_FUZZ=ON $(zk_cmake_launcher_args) >/dev/null
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(drawing_reader ini_file hatch_patterns line_styles expression number_lists metafile_player rtf_text macro)
cmake --build "$out" --parallel "$(nproc)" --target "${targets[@]/%/_fuzz}"

# Sample inputs. The targets that read settings take the decimal separator
# from the first byte, so their samples start with one.
add_samples() {  # add_samples TARGET FILE...
    local dir="$out/corpus/$1" f
    shift
    mkdir -p "$dir"
    for f in "$@"; do
        [[ -f "$f" ]] || continue
        if [[ "$dir" == */drawing_reader ]]; then
            cp -n "$f" "$dir/" 2>/dev/null || true
        else
            { printf ','; cat "$f"; } >"$dir/sample-$(basename "$f")"
        fi
    done
}
add_samples drawing_reader tests/fixtures/drawings/*
add_samples ini_file data/*.ini
add_samples hatch_patterns data/Schraffur.ini
add_samples line_styles data/Linien.ini
mkdir -p "$out/corpus/mba_reader" && cp -n tests/fixtures/exchange/*.mba "$out/corpus/mba_reader/"
mkdir -p "$out/corpus/qrx_reader" && cp -n tests/fixtures/exchange/*.qrx "$out/corpus/qrx_reader/"
mkdir -p "$out/corpus/dvg_import" && cp -n tests/fixtures/exchange/*.dvg "$out/corpus/dvg_import/"
mkdir -p "$out/corpus/expression" "$out/corpus/number_lists"
printf ',(1+2)*3-4/5^2 MOD 3+sin(x)' >"$out/corpus/expression/sample-1"
printf '.1;-2;0x1F;$ff;2,5;1E5;;' >"$out/corpus/number_lists/sample-1"
mkdir -p "$out/corpus/macro"
printf '%% Probe\n0 0 MOVETO 3 { 10 0 RLINETO 90 ROTATE }\n(a) BEGINGROUP 2 CIRCLE ENDGROUP GETCURSOR cursorx cursory LINETO\nr CALL 1 0 DIV\nr# 1 IF (x) ELSE (y) ENDIF RETURN\n' >"$out/corpus/macro/sample-1"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
mkdir -p "$out/findings" "$out/logs"
# Scratch files of the targets that read files, in memory where possible.
ZK_FUZZ_SCRATCH=$(mktemp -d /dev/shm/zk_fuzz_run.XXXXXX 2>/dev/null || mktemp -d)
export ZK_FUZZ_SCRATCH
trap 'rm -rf "$ZK_FUZZ_SCRATCH"' EXIT
for t in "${targets[@]}"; do
    log="$out/logs/$t.log"
    status=0
    mkdir -p "$out/corpus/$t"
    "$out/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len="${FUZZ_MAX_LEN:-4096}" \
        -artifact_prefix="$root/$out/findings/$t-" "$out/corpus/$t" >"$log" 2>&1 || status=$?
    rate=$(grep -o 'exec/s: [0-9]*' "$log" | tail -1 | awk '{print $2}' || true)
    echo "figure: fuzz_$t = ${rate:-0} execs/s"
    if [[ $status -ne 0 ]]; then
        echo "finding in $t: $(grep -o "$root/$out/findings/[^ ]*" "$log" | tail -1) (log: $log)"
    fi
done
