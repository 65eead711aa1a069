#!/bin/sh
# The program in a real window, two installations side by side:
#
#   bench/realwindow/measure.sh [--screen WxH [--scale N]] <installA/bin> <installB/bin> [rounds=3]
#
# e.g. bench/realwindow/measure.sh /work/old/build/bin build/bin 3
#      bench/realwindow/measure.sh --screen 2560x1600 --scale 2 /work/old/build/bin build/bin 3
#
# Runs bench/realwindow/measure.py on each installation in turn (each run on its own Xvfb display,
# a fresh user configuration and the project corner_six.rzq beside this script), A first in odd
# rounds and B first in even ones (A, B, B, A, A, B, ...), so that neither side keeps the lower
# load while the machine's load moves; records the load before each run, and prints every run's
# figures and then one table: the median of each figure over the rounds for A and B, each with its
# range (the largest minus the smallest of the rounds, in % of the median), and B / A.
# Without --screen, the window is 1280 x 1000 on a screen of 1600 x 1200; with --screen WxH, the
# screen has that size and the window fills it (maximised); --scale N runs the programs with
# QT_SCALE_FACTOR=N: a large window shows what a whole repaint costs at its size.
# The goals it is read against:
# input change, language switch, Calc -> overview, both Opens (openMs, firstOpenMs) <= 1.10 x A;
# the RSS figures <= A's;
# inputChangeFaults, languageSwitchFaults and their Max (the worst single change or switch)
# <= 3 x A's, their CpuMs <= 1.10 x A; startLongestWaitMs and afterOpenLongestWaitMs <= 100;
# previewFirstMs <= 1.5 x previewLaterMs. With MEASURE_ARGS=--open-first (the first minutes only):
# the longest waits after the starts and the Open <= 100 and <= 2 x A's + 20; the CPU from the Open
# (the start) to the first preview's end <= A's, its page faults <= 1.1 x A's; the first preview's
# own CPU <= 1.3 x a later one's and <= 1.15 x A's first, its time to its last paint
# (openPreviewFirstMs, startPreviewFirstMs) <= 1.15 x A's + 50.
# Times in ms, memory in MB. Wall times move with the machine's load between runs of the same
# build (by 1.3 to 2.5 x under a load of 35-42): read them with their range, and let the page
# faults and the window thread's CPU times, which load moves little, decide where they disagree.
# Exits non-zero when a tool or library it needs is missing (before any run), and when a run
# failed (after the table of the runs that did not).
#
# Needs (Debian): xvfb python3-xlib (apt-get install xvfb python3-xlib). Not part of CI.
# corner_six.rzq was written by the program's project code: build/bench/mainwindow_bench
# --write_project=bench/realwindow/corner_six.rzq (the main-window benchmark's project).
# Extra arguments of measure.py (e.g. --changes 40 --previews 10) go through MEASURE_ARGS.
set -eu
screen=""
scale=1
while [ $# -ge 2 ]; do
    case $1 in
    --screen) screen=$2 ;;
    --scale) scale=$2 ;;
    *) break ;;
    esac
    shift 2
done
if [ $# -lt 2 ] || { [ "$scale" != 1 ] && [ -z "$screen" ]; }; then
    sed -n '2,37p' "$0"
    exit 2
fi
size_args=""
[ -z "$screen" ] || size_args="--screen $screen --scale $scale"
here=$(cd "$(dirname "$0")" && pwd)
a=$1
b=$2
rounds=${3:-3}

missing() {
    echo "measure.sh: $*" >&2
    exit 3
}
# What every run needs, checked once before the first: a run without it fails after its start.
[ -x /usr/bin/python3 ] || missing "/usr/bin/python3 is missing (apt-get install python3)"
/usr/bin/python3 -c 'import Xlib.ext.damage, Xlib.ext.xtest' 2>/dev/null ||
    missing "the Python X library is missing (apt-get install python3-xlib)"
command -v Xvfb >/dev/null 2>&1 || missing "Xvfb is missing (apt-get install xvfb)"
for bin in "$a" "$b"; do
    [ -x "$bin/QuelvoHelmquad" ] || missing "no program $bin/QuelvoHelmquad"
    unresolved=$(ldd "$bin/QuelvoHelmquad" 2>&1 | grep 'not found' || true)
    [ -z "$unresolved" ] || missing "$bin/QuelvoHelmquad lacks libraries: $unresolved"
    ls "$bin"/QuelvoResources_*.so >/dev/null 2>&1 || missing "no language library in $bin"
    [ -f "$bin/QuelvoResources.sha256" ] || missing "no installation record $bin/QuelvoResources.sha256"
    # The calculation libraries lie under the common-files folder that the machine hive names.
    common=$(sed -n 's/^"CommonFilesDir"="\(.*\)"\r*$/\1/p' "$bin/machine.reg" 2>/dev/null | sed 's/\\\\/\\/g')
    [ -n "$common" ] || missing "$bin/machine.reg names no common-files folder"
    for library in Quelvo_EURO.so Quelvo_SK.so; do
        [ -f "$common/Quelvo Shared/DLL/$library" ] || missing "no calculation library $common/Quelvo Shared/DLL/$library"
    done
done

out=$(mktemp -d /tmp/quelvo_realwindow.XXXXXX)
trap 'rm -rf "$out"' EXIT
trap 'exit 130' INT TERM
display=$((90 + $$ % 50))
failed=""
i=1
while [ "$i" -le "$rounds" ]; do
    if [ $((i % 2)) -eq 1 ]; then order="A B"; else order="B A"; fi
    for side in $order; do
        if [ "$side" = A ]; then bin=$a; else bin=$b; fi
        echo "== round $i $side ($bin) load: $(cut -d' ' -f1-3 /proc/loadavg)"
        # shellcheck disable=SC2086
        if /usr/bin/python3 "$here/measure.py" "$bin" --display "$display" $size_args ${MEASURE_ARGS:-} >"$out/$side.$i" 2>&1; then
            cat "$out/$side.$i"
        else
            cat "$out/$side.$i"
            echo "== round $i $side failed"
            failed="$failed $side.$i"
            mv "$out/$side.$i" "$out/failed.$side.$i"
        fi
    done
    i=$((i + 1))
done
echo
/usr/bin/python3 - "$out" "$rounds" "$a" "$b" "${screen:-1280x1000 window}" "$scale" <<'PY'
import os, statistics, sys
out, rounds, a, b, screen, scale = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6]
def read(side):
    runs = {}
    for i in range(1, rounds + 1):
        path = "%s/%s.%d" % (out, side, i)
        if not os.path.exists(path):
            continue  # a failed run
        for line in open(path):
            name, _, value = line.partition(" ")
            try:
                runs.setdefault(name, []).append(float(value))
            except ValueError:
                pass  # not a figure
    return runs
A, B = read("A"), read("B")
if not A or not B:
    print("no figures: every run of %s failed" % (" and ".join(s for s, r in (("A", A), ("B", B)) if not r)))
    sys.exit(0)
print("A = %s\nB = %s\nscreen %s, scale %s\nmedian over the rounds (A: %d runs, B: %d runs), "
      "range: largest - smallest in %% of the median" % (
    a, b, screen, scale, len(next(iter(A.values()))), len(next(iter(B.values())))))
def spread(values, median):
    return "%5.0f%%" % (100.0 * (max(values) - min(values)) / median) if median else "     -"
print("%-24s %10s %6s %10s %6s %8s" % ("figure", "A", "range", "B", "range", "B/A"))
for name in A:
    if name in B:
        ma, mb = statistics.median(A[name]), statistics.median(B[name])
        print("%-24s %10.1f %6s %10.1f %6s %8.2f" % (name, ma, spread(A[name], ma), mb, spread(B[name], mb),
                                                 mb / ma if ma else float("nan")))
PY
if [ -n "$failed" ]; then
    echo "measure.sh: runs failed:$failed" >&2
    exit 1
fi
