#!/usr/bin/env bash
# An idle desktop: glimmora on the offscreen platform with a fresh profile and 10 windows, each
# showing one small JPEG at a 30-second interval, the play panel hidden. Context switches (all
# threads) and CPU time of the process from 15 to 25 s after its start, against feh showing the
# same pictures in 10 processes in a virtual X server over the same span. Needs BIN and BENCH_BIN.
set -euo pipefail
: "${BIN:?BIN must name the folder that holds glimmora}"
: "${BENCH_BIN:?BENCH_BIN must name the folder that holds bench_loader}"
WINDOWS=10
FROM=15
TO=25
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# Context switches and nanoseconds on a CPU of every thread of the process, read together.
sample() {
    local pid=$1 switches=0 ns=0 t
    for t in /proc/"$pid"/task/*; do
        switches=$((switches + $(awk '/ctxt_switches/ { s += $2 } END { print s + 0 }' "$t/status")))
        ns=$((ns + $(awk '{ print $1 }' "$t/schedstat")))
    done
    echo "$switches $ns"
}

# measure PIDS...: sets RATE (switches/s) and CPU (%) over FROM..TO seconds from now.
measure() {
    local s0=0 c0=0 s1=0 c1=0 p a b
    sleep "$FROM"
    for p in "$@"; do
        [ -d /proc/"$p" ] || { echo "bench idle: process $p ended early" >&2; exit 1; }
        read -r a b < <(sample "$p"); s0=$((s0 + a)); c0=$((c0 + b))
    done
    sleep $((TO - FROM))
    for p in "$@"; do
        [ -d /proc/"$p" ] || { echo "bench idle: process $p ended early" >&2; exit 1; }
        read -r a b < <(sample "$p"); s1=$((s1 + a)); c1=$((c1 + b))
    done
    read -r RATE CPU < <(awk -v s=$((s1 - s0)) -v c=$((c1 - c0)) -v t=$((TO - FROM)) \
        'BEGIN { printf "%.1f %.3f\n", s / t, 100 * c / 1e9 / t }')
}

data="$work/data/Korvest/Glimmora"
mkdir -p "$data/Lists" "$work/cache" "$work/photos"
: >"$data/list.ini"
for i in $(seq 1 "$WINDOWS"); do
    "$BENCH_BIN/bench_loader" make "$work/photos/p$i.jpg" 200 150
    printf '%s\r\n' "$work/photos/p$i.jpg" >"$data/Lists/$i.lst"
    printf '[%d]\r\nInterval=30\r\nLeft=%d\r\nTop=%d\r\n' "$i" $((i * 40)) $((i * 30)) >>"$data/list.ini"
done
printf '[Basic]\r\nFadeValue=200\r\n' >"$data/conf.ini"

# A runtime folder of its own: another instance elsewhere (a test run) holds the usual lock.
mkdir -m 700 "$work/runtime"
XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" QT_QPA_PLATFORM=offscreen \
    "$BIN/glimmora" >/dev/null 2>&1 &
ours=$!
pids+=("$ours")
measure "$ours"
ours_switches=$RATE
ours_cpu=$CPU

peer=""
if command -v feh >/dev/null && command -v Xvfb >/dev/null; then
    display=":$((90 + RANDOM % 100))"
    Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
    fehs=()
    for i in $(seq 1 "$WINDOWS"); do
        DISPLAY="$display" feh --slideshow-delay 30 --no-menus "$work/photos/p$i.jpg" >"$work/feh$i.log" 2>&1 &
        fehs+=($!)
        pids+=($!)
    done
    measure "${fehs[@]}"
    feh_switches=$RATE
    feh_cpu=$CPU
    peer=$(printf '  feh, %d processes with one picture each: %s/s, %s%%' "$WINDOWS" "$feh_switches" "$feh_cpu")
fi

echo "bench idle-wakeups: $ours_switches/s (goal < 30/s)"
echo "bench idle-cpu: $ours_cpu% (goal < 0.5%)"
[ -n "$peer" ] && echo "$peer"
exit 0
