#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan, build-fuzz/, with
# FUZZ_BUILD_JOBS compilers at once, default 3: the machine is shared) and
# fuzzes each in turn on one core, starting from the sample inputs below:
#   fuzz/run.sh [seconds per target, default 60] [target ...]
# Targets: every fuzz/*_fuzz.cpp (drawing_reader drawing_render preview_picture
# old_picture picture_decoding metafile_player ini_file settings_values
# hatch_patterns line_styles dimension_settings_file expression number_lists
# rtf_text text_editor_load mba_reader qrx_reader dvg_import cad_import macro
# macro_program symbol_file catalogue_archive symbol_converter palette_file
# plot_import).
# An input is a finding when it crashes, when it takes more than 10 s, when
# the process holds more than 256 MB or when one allocation asks for more:
# no input of the sizes fuzzed here has a right to more.
# Each starts from the samples below and those in fuzz/samples/<target>/, and
# takes fuzz/<target>.dict as its dictionary where there is one.
# Each target's corpus is first merged into a fresh folder (only inputs that
# reach something new stay), so that it does not grow from run to run and the
# rate measures the fuzzing rather than a replay of old inputs.
# Prints one line per target, "figure: fuzz_<target> = <n> execs/s" (runs
# over the run's seconds, the initial corpus pass included), then the runs
# per CPU-second of the target's own process and the machine's load, since
# other work on the machine slows the first figure; where a target stopped
# on a finding, the file that holds the input; the last line counts the
# targets that ran clean. Inputs are at most FUZZ_MAX_LEN bytes (default
# 64 KB, so that a small file that asks for gigabytes can be found; DXF
# files 512 KB; settings files and texts 4 KB). Exits non-zero when a target
# had a finding.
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
if [[ ${#targets[@]} -eq 0 ]]; then
    for f in fuzz/*_fuzz.cpp; do
        f=${f##*/}
        targets+=("${f%_fuzz.cpp}")
    done
fi
cmake --build "$out" --parallel "${FUZZ_BUILD_JOBS:-3}" --target "${targets[@]/%/_fuzz}"

# Sample inputs. The targets that read settings take the decimal separator
# from the first byte, so their samples start with one.
add_samples() {  # add_samples TARGET FILE...
    local dir="$out/corpus/$1" f
    shift
    mkdir -p "$dir"
    for f in "$@"; do
        [[ -f "$f" ]] || continue
        if [[ "$dir" == */drawing_reader || "$dir" == */drawing_render || "$dir" == */preview_picture ]]; then
            cp -n "$f" "$dir/" 2>/dev/null || true
        else
            { printf ','; cat "$f"; } >"$dir/sample-$(basename "$f")"
        fi
    done
}
add_samples drawing_reader tests/fixtures/drawings/*
add_samples drawing_render tests/fixtures/drawings/*
add_samples preview_picture tests/fixtures/drawings/*
add_samples ini_file data/*.ini
add_samples hatch_patterns data/Schraffur.ini
add_samples line_styles data/Linien.ini
mkdir -p "$out/corpus/mba_reader" && cp -n tests/fixtures/exchange/*.mba "$out/corpus/mba_reader/"
mkdir -p "$out/corpus/qrx_reader" && cp -n tests/fixtures/exchange/*.qrx "$out/corpus/qrx_reader/"
mkdir -p "$out/corpus/dvg_import" && cp -n tests/fixtures/exchange/*.dvg "$out/corpus/dvg_import/"
# The shipped symbols, behind the byte that picks ".ZKS".
mkdir -p "$out/corpus/symbol_file"
for f in data/Symbole/*.zks; do
    [[ -f "$f" ]] && { printf '\0'; cat "$f"; } >"$out/corpus/symbol_file/sample-$(basename "$f")"
done
mkdir -p "$out/corpus/expression" "$out/corpus/number_lists"
printf ',(1+2)*3-4/5^2 MOD 3+sin(x)' >"$out/corpus/expression/sample-1"
printf '.1;-2;0x1F;$ff;2,5;1E5;;' >"$out/corpus/number_lists/sample-1"
mkdir -p "$out/corpus/macro"
printf '%% Probe\n0 0 MOVETO 3 { 10 0 RLINETO 90 ROTATE }\n(a) BEGINGROUP 2 CIRCLE ENDGROUP GETCURSOR cursorx cursory LINETO\nr CALL 1 0 DIV\nr# 1 IF (x) ELSE (y) ENDIF RETURN\n' >"$out/corpus/macro/sample-1"
# Samples kept with the targets (binary files, already with their first byte).
for dir in fuzz/samples/*/; do
    t=$(basename "$dir")
    mkdir -p "$out/corpus/$t"
    cp -n "$dir"* "$out/corpus/$t/" 2>/dev/null || true
done

export QT_QPA_PLATFORM=offscreen
# A smaller quarantine than the default 256 MB: the targets allocate anew on
# every input, and touching fresh pages for each would take most of the time;
# a freed block is still held back for 16 MB of allocations after it.
export ASAN_OPTIONS="detect_leaks=1:quarantine_size_mb=16:allocator_may_return_null=0"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
mkdir -p "$out/findings" "$out/logs"
clean=0
findings=0
# What any one input may take.
limits=(-timeout=10 -rss_limit_mb=256 -malloc_limit_mb=256)
# Scratch files of the targets that read files, in memory where possible.
ZK_FUZZ_SCRATCH=$(mktemp -d /dev/shm/zk_fuzz_run.XXXXXX 2>/dev/null || mktemp -d)
export ZK_FUZZ_SCRATCH
trap 'rm -rf "$ZK_FUZZ_SCRATCH"' EXIT
for t in "${targets[@]}"; do
    log="$out/logs/$t.log"
    status=0
    mkdir -p "$out/corpus/$t"
    # Settings files and texts reach all their rules within a kilobyte.
    case $t in
        ini_file | settings_values | hatch_patterns | line_styles | dimension_settings_file | text_editor_load | \
            expression | number_lists | palette_file) max_len=${FUZZ_MAX_LEN:-4096} ;;
        # A DXF file spends its first kilobytes on tables before any entity,
        # and its text takes ten times the bytes of a binary file's numbers.
        cad_import) max_len=${FUZZ_MAX_LEN:-524288} ;;
        *) max_len=${FUZZ_MAX_LEN:-65536} ;;
    esac
    # How libFuzzer shares out its runs, where the default scheduling costs
    # more than it finds: a feature counts as rare up to 32 sightings rather
    # than 255 (drawing_render looked each of the several thousand features
    # of every run up in the list of rare ones: a quarter of its time), and an
    # input's share shrinks with its run time (a few macros that run to the
    # step bound took half of macro's time). Both targets reached as much in
    # 60 s as with the default scheduling, or more.
    case $t in
        drawing_render | macro) schedule=(-entropic_feature_frequency_threshold=32 -entropic_scale_per_exec_time=1) ;;
        *) schedule=() ;;
    esac
    # A target's dictionary of the words of its formats, where it has one.
    dict=()
    [[ -f fuzz/$t.dict ]] && dict=(-dict="fuzz/$t.dict")
    # The corpus merged into a fresh folder; an input that stops the merge
    # leaves the corpus as it was, and the run below finds it again.
    fresh="$out/corpus/$t.merging"
    rm -rf "$fresh" && mkdir -p "$fresh"
    if "$out/fuzz/${t}_fuzz" -merge=1 "${limits[@]}" -max_len="$max_len" \
        -artifact_prefix="$root/$out/findings/$t-" "$fresh" "$out/corpus/$t" >"$out/logs/$t.merge.log" 2>&1; then
        rm -rf "$out/corpus/$t" && mv "$fresh" "$out/corpus/$t"
    else
        rm -rf "$fresh"
    fi
    load=$(cut -d' ' -f1 /proc/loadavg 2>/dev/null || echo '?')
    TIMEFORMAT='%R %U %S'
    { time "$out/fuzz/${t}_fuzz" -max_total_time="$seconds" "${limits[@]}" -max_len="$max_len" \
        -reload=0 "${schedule[@]}" "${dict[@]}" -artifact_prefix="$root/$out/findings/$t-" "$out/corpus/$t" >"$log" 2>&1 ||
        status=$?; } \
        2>"$out/logs/$t.time"
    read -r wall user sys <"$out/logs/$t.time" || true
    runs=$(grep -o '^Done [0-9]* runs' "$log" | awk '{print $2}' || true)
    [[ -n "$runs" ]] || runs=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#' || true)
    read -r rate cpu_rate < <(awk -v n="${runs:-0}" -v w="${wall:-0}" -v u="${user:-0}" -v s="${sys:-0}" \
        'BEGIN { r = (w > 0) ? n / w : 0; c = (u + s > 0) ? n / (u + s) : 0; printf "%d %d\n", r, c }')
    echo "figure: fuzz_$t = $rate execs/s ($cpu_rate per CPU-second, load $load)"
    if [[ $status -ne 0 ]]; then
        echo "finding in $t: $(grep -o "$root/$out/findings/[^ ]*" "$log" | tail -1) (log: $log)"
        findings=$((findings + 1))
    else
        clean=$((clean + 1))
    fi
done
echo "fuzz: ${clean} clean, ${findings} with a finding"
[[ $findings -eq 0 ]]
