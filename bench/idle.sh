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

# Context switches of every thread and CPU ticks of the process, read together.
sample() {
    local pid=$1 switches=0 f
    for f in /proc/"$pid"/task/*/status; do
        switches=$((switches + $(awk '/ctxt_switches/ { s += $2 } END { print s + 0 }' "$f" 2>/dev/null || echo 0)))
    done
    echo "$switches $(awk '{ print $14 + $15 }' /proc/"$pid"/stat)"
}

# idle PIDS...: "switches/s cpu%" over FROM..TO seconds after now - FROM.
measure() {
    local before after s0=0 c0=0 s1=0 c1=0 p a b
    sleep "$FROM"
    for p in "$@"; do read -r a b < <(sample "$p"); s0=$((s0 + a)); c0=$((c0 + b)); done
    sleep $((TO - FROM))
    for p in "$@"; do read -r a b < <(sample "$p"); s1=$((s1 + a)); c1=$((c1 + b)); done
    awk -v s=$((s1 - s0)) -v c=$((c1 - c0)) -v t=$((TO - FROM)) -v hz="$(getconf CLK_TCK)" \
        'BEGIN { printf "%.1f %.2f\n", s / t, 100 * c / hz / t }'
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

XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" QT_QPA_PLATFORM=offscreen \
    "$BIN/glimmora" >/dev/null 2>&1 &
ours=$!
pids+=("$ours")
read -r ours_switches ours_cpu < <(measure "$ours")

peer=""
if command -v feh >/dev/null && command -v Xvfb >/dev/null; then
    display=":$((90 + RANDOM % 100))"
    Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
    fehs=()
    for i in $(seq 1 "$WINDOWS"); do
        DISPLAY="$display" feh --slideshow-delay 30 --no-menus "$work/photos/p$i.jpg" >/dev/null 2>&1 &
        fehs+=($!)
        pids+=($!)
    done
    read -r feh_switches feh_cpu < <(measure "${fehs[@]}")
    peer=$(printf '  feh, %d processes with one picture each: %s/s, %s%%' "$WINDOWS" "$feh_switches" "$feh_cpu")
fi

echo "bench idle-wakeups: $ours_switches/s (goal < 30/s)"
echo "bench idle-cpu: $ours_cpu% (goal < 0.5%)"
[ -n "$peer" ] && echo "$peer"
exit 0
