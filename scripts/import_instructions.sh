#!/usr/bin/env bash
# The instructions a DXF import takes in the started program, counted by
# callgrind (deterministic, unlike its time): what the program's malloc family
# costs shows here beside a build without it or an older commit.
#   scripts/import_instructions.sh [PROGRAM]     (default: build/zelkora, Release)
# Writes a ground plan of 20,000 entities (lines, polylines, arcs, circles,
# texts, block references on 40 layers), starts the program on it on the
# offscreen platform, counts only inside import_cad_file, ends the program
# once it waits for the user, and prints the count and the malloc, free,
# calloc and realloc calls with their own instructions.
set -euo pipefail
program=$(readlink -f "${1:-build/zelkora}")
[[ -x "$program" ]] || { echo "no program $program" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/plan.dxf" <<'EOF'
import random, sys
random = random.Random(4711)  # the same plan every run
o = ["0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"]
for l in range(40):
    o.append("0\nLAYER\n2\nL%d\n70\n0\n62\n%d\n6\nCONTINUOUS\n" % (l, 1 + l))
o.append("0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nMARK\n70\n0\n10\n0\n20\n0\n"
         "0\nLINE\n8\n0\n10\n-1\n20\n0\n11\n1\n21\n0\n0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n0.5\n0\nENDBLK\n0\nENDSEC\n"
         "0\nSECTION\n2\nENTITIES\n")
written = 0
while written < 20000:
    k = random.randrange(20)
    x, y, layer = random.uniform(0, 400), random.uniform(0, 280), random.randrange(40)
    if k < 12:
        o.append("0\nLINE\n8\nL%d\n10\n%f\n20\n%f\n11\n%f\n21\n%f\n"
                 % (layer, x, y, x + random.uniform(-20, 20), y + random.uniform(-20, 20)))
    elif k < 15:
        o.append("0\nLWPOLYLINE\n8\nL%d\n90\n4\n70\n1\n" % layer)
        for j in range(4):
            o.append("10\n%f\n20\n%f\n" % (x + (5 if j in (1, 2) else 0), y + (3 if j >= 2 else 0)))
    elif k < 17:
        o.append("0\nARC\n8\nL%d\n10\n%f\n20\n%f\n40\n%f\n50\n%f\n51\n%f\n"
                 % (layer, x, y, random.uniform(1, 10), random.uniform(0, 180), random.uniform(180, 360)))
    elif k < 18:
        o.append("0\nCIRCLE\n8\nL%d\n10\n%f\n20\n%f\n40\n%f\n" % (layer, x, y, random.uniform(1, 10)))
    elif k < 19:
        o.append("0\nTEXT\n8\nL%d\n10\n%f\n20\n%f\n40\n2.5\n1\nRaum %d\n" % (layer, x, y, written))
    else:
        o.append("0\nINSERT\n8\nL%d\n2\nMARK\n10\n%f\n20\n%f\n" % (layer, x, y))
        written += 1
    written += 1
o.append("0\nENDSEC\n0\nEOF\n")
open(sys.argv[1], "w").write("".join(o))
EOF
mkdir "$work/home"
cd "$work"
ZELKORA_HOME="$work/home" QT_QPA_PLATFORM=offscreen \
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" --toggle-collect='zk::import_cad_file*' \
    "$program" "$work/plan.dxf" >"$work/run.log" 2>&1 &
pid=$!
# Once it waits for the user: asleep, and hardly a tick of processor time in two seconds.
ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$pid/stat" 2>/dev/null; }
quiet=0
last=$(ticks)
while [[ -d /proc/$pid && $quiet -lt 2 ]]; do
    sleep 1
    now=$(ticks) || break
    if (( now - last <= 2 )); then quiet=$((quiet + 1)); else quiet=0; fi
    last=$now
done
kill -TERM "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
grep -o 'Collected : [0-9]*' "$work/run.log" | sed 's/Collected :/instructions of the import:/'
callgrind_annotate --tree=calling "$work/callgrind.out" 2>/dev/null |
    grep -A1 -E '\*  \?\?\?:(malloc|free|calloc|realloc) \[' | grep -v '^--$' || true
