#!/bin/sh
# series.sh quiet|loaded <screen WxH> <A bin> <B bin> <rounds> <log>
# Runs measure.sh beside it maximised at the screen; "loaded" with LOOPS busy loops (8 unless given)
# beside it, ended after.
set -u
here=$(cd "$(dirname "$0")" && pwd)
mode=$1 screen=$2 a=$3 b=$4 rounds=$5 log=$6
loops=""
# The busy loops end with the series, however it ends.
trap '[ -z "$loops" ] || kill $loops 2>/dev/null' EXIT
trap 'exit 130' INT TERM
if [ "$mode" = loaded ]; then
    i=0
    while [ "$i" -lt "${LOOPS:-8}" ]; do
        (while :; do :; done) &
        loops="$loops $!"
        i=$((i + 1))
    done
    sleep 5
fi
echo "series $mode${loops:+ loops ${LOOPS:-8}} $screen A=$a B=$b rounds=$rounds MEASURE_ARGS=${MEASURE_ARGS:-} start $(date -u +%T) load $(cut -d' ' -f1-3 /proc/loadavg)" >"$log"
"$here/measure.sh" --screen "$screen" "$a" "$b" "$rounds" >>"$log" 2>&1
rc=$?
echo "end $(date -u +%T) load $(cut -d' ' -f1-3 /proc/loadavg) rc=$rc" >>"$log"
exit $rc
