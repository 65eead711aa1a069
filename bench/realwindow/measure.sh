#!/bin/sh
# The program in a real window, two installations side by side:
#
#   bench/realwindow/measure.sh <installA/bin> <installB/bin> [rounds=3]
#
# e.g. bench/realwindow/measure.sh /work/old/build/bin build/bin 3
#
# Runs bench/realwindow/measure.py on each installation in turn (A, B, A, B, ...; each run on its
# own Xvfb display, a fresh user configuration and the project corner_six.rzq beside this script),
# records the machine's load before each run, and prints every run's figures and then one table:
# the median of each figure over the rounds for A and B and B / A. The goals it is read against:
# input change, language switch, Calc -> overview <= 1.10 x A; the RSS figures <= A's;
# startLongestWaitMs <= 100; previewFirstMs <= 1.5 x previewLaterMs. Times in ms, memory in MB.
#
# Needs (Debian): xvfb python3-xlib (apt-get install xvfb python3-xlib). Not part of CI.
# corner_six.rzq was written by the program's project code: build/bench/mainwindow_bench
# --write_project=bench/realwindow/corner_six.rzq (the main-window benchmark's project).
# Extra arguments of measure.py (e.g. --changes 40 --previews 10) go through MEASURE_ARGS.
set -eu
if [ $# -lt 2 ]; then
    sed -n '2,20p' "$0"
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
a=$1
b=$2
rounds=${3:-3}
out=$(mktemp -d /tmp/quelvo_realwindow.XXXXXX)
display=$((90 + $$ % 50))
i=1
while [ "$i" -le "$rounds" ]; do
    for side in A B; do
        if [ "$side" = A ]; then bin=$a; else bin=$b; fi
        echo "== round $i $side ($bin) load: $(cut -d' ' -f1-3 /proc/loadavg)"
        # shellcheck disable=SC2086
        /usr/bin/python3 "$here/measure.py" "$bin" --display "$display" ${MEASURE_ARGS:-} | tee "$out/$side.$i"
    done
    i=$((i + 1))
done
echo
/usr/bin/python3 - "$out" "$rounds" "$a" "$b" <<'PY'
import statistics, sys
out, rounds, a, b = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
def read(side):
    runs = {}
    for i in range(1, rounds + 1):
        for line in open("%s/%s.%d" % (out, side, i)):
            name, _, value = line.partition(" ")
            if name != "error":
                runs.setdefault(name, []).append(float(value))
    return runs
A, B = read("A"), read("B")
print("A = %s\nB = %s\nmedian over %d rounds" % (a, b, rounds))
print("%-22s %10s %10s %8s" % ("figure", "A", "B", "B/A"))
for name in A:
    if name in B:
        ma, mb = statistics.median(A[name]), statistics.median(B[name])
        print("%-22s %10.1f %10.1f %8.2f" % (name, ma, mb, mb / ma if ma else float("nan")))
PY
