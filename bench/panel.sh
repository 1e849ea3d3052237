#!/usr/bin/env bash
# The play panel while shown: glimmora in a virtual X server (real X round trips, real enter and
# leave events) with the pointer moved by xdotool onto the middle of the first window's picture,
# so the panel shows over it, at a 30-second interval. CPU time and context switches (wake-ups) of
# every thread of the process over SPAN seconds, against the same process with the pointer moved
# off every window (the panel hidden) and against feh with the pointer resting on its window. Two
# sizes: 1 and 10 windows, one of them hovered. Needs BIN and BENCH_BIN.
set -euo pipefail
: "${BIN:?BIN must name the folder that holds glimmora}"
: "${BENCH_BIN:?BENCH_BIN must name the folder that holds bench_loader}"
SPAN=${SPAN:-20}
SIZES=${SIZES:-"1 10"}
for tool in Xvfb xdotool feh; do
    command -v "$tool" >/dev/null || { echo "bench panel: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# One line per thread of the process: its id, context switches and nanoseconds on a CPU.
sample() {
    local t
    for t in /proc/"$1"/task/*; do
        echo "${t##*/} $(awk '/ctxt_switches/ { s += $2 } END { print s + 0 }' "$t/status" 2>/dev/null || echo 0) $(awk '{ print $1 }' "$t/schedstat" 2>/dev/null || echo 0)"
    done
}

# RATE (switches/s) and CPU (% of a core) from two samples over SECONDS: a thread that came up in
# between counts in full, one that ended in between is not counted.
rates() {
    read -r RATE CPU < <(awk -v t="$3" 'NR == FNR { s[$1] = $2; c[$1] = $3; next }
        { ds += $2 - s[$1]; dc += $3 - c[$1] }
        END { printf "%.1f %.3f\n", ds / t, 100 * dc / 1e9 / t }' "$1" "$2")
}

# measure PID: sets RATE and CPU over the next SPAN seconds.
measure() {
    sample "$1" >"$work/before"
    sleep "$SPAN"
    [ -d /proc/"$1" ] || { echo "bench panel: process $1 ended early" >&2; exit 1; }
    sample "$1" >"$work/after"
    rates "$work/before" "$work/after" "$SPAN"
}

# until SECONDS COMMAND...: runs COMMAND until it succeeds, for at most SECONDS.
until_ok() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
until_ok 10 xdotool getmouselocation || { echo "bench panel: no X server on $display" >&2; exit 1; }

mkdir -p "$work/photos"
"$BENCH_BIN/bench_loader" make "$work/photos/p.jpg" 400 300
mkdir -m 700 "$work/runtime"

# settled PID: the process used under 5% of a core over the last second (its first loads are done).
settled() {
    sample "$1" >"$work/before"
    sleep 1
    sample "$1" >"$work/after"
    rates "$work/before" "$work/after" 1
    awk -v c="$CPU" 'BEGIN { exit !(c < 5) }'
}

# show_panel PID: the pointer onto the first picture's middle (a move inside it shows the panel too).
show_panel() {
    xdotool mousemove 160 140 mousemove 161 141
    panel_visible "$1"
}

panel_visible() { [ -n "$(xdotool search --all --onlyvisible --pid "$1" --name '^PultForm$' 2>/dev/null)" ]; }
panel_hidden() { ! panel_visible "$1"; }

for windows in $SIZES; do
    rm -rf "$work/data" "$work/cache"
    data="$work/data/Korvest/Glimmora"
    mkdir -p "$data/Lists" "$work/cache"
    : >"$data/list.ini"
    for i in $(seq 1 "$windows"); do
        printf '%s\r\n' "$work/photos/p.jpg" >"$data/Lists/$i.lst"
        printf '[%d]\r\nInterval=30\r\nLeft=%d\r\nTop=%d\r\n' "$i" $(((i - 1) % 5 * 360 + 20)) $(((i - 1) / 5 * 420 + 20)) \
            >>"$data/list.ini"
    done
    printf '[Basic]\r\nFadeValue=200\r\n' >"$data/conf.ini"
    xdotool mousemove 1910 1070
    XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
        "$BIN/glimmora" >/dev/null 2>&1 &
    ours=$!
    pids+=("$ours")
    until_ok 20 xdotool search --onlyvisible --pid "$ours" --name . ||
        { echo "bench panel: no window came up" >&2; exit 1; }
    until_ok 30 settled "$ours" || { echo "bench panel: the start did not settle" >&2; exit 1; }
    # The first window holds its picture at (20, 20) and beyond: (160, 140) is well inside.
    until_ok 10 show_panel "$ours" || { echo "bench panel: the panel did not show" >&2; exit 1; }
    measure "$ours"
    shown_rate=$RATE shown_cpu=$CPU
    panel_visible "$ours" || { echo "bench panel: the panel hid while the pointer rested" >&2; exit 1; }
    xdotool mousemove 1910 1070
    until_ok 10 panel_hidden "$ours" || { echo "bench panel: the panel stayed with the pointer away" >&2; exit 1; }
    measure "$ours"
    off_rate=$RATE off_cpu=$CPU
    kill "$ours"
    wait "$ours" 2>/dev/null || true

    suffix=""
    [ "$windows" != 1 ] && suffix="[$windows windows]"
    echo "bench panel-shown-cpu$suffix: $shown_cpu% of a core (goal < 0.5%)"
    echo "bench panel-shown-wakeups$suffix: $shown_rate/s (goal < 120/s)"
    echo "  $windows window(s), pointer on the first one's picture: $shown_cpu%, $shown_rate switches/s; pointer off every window: $off_cpu%, $off_rate switches/s"
done

# The peer: feh with the pointer resting on its window.
DISPLAY="$display" feh --geometry 400x300+20+20 --no-menus "$work/photos/p.jpg" >/dev/null 2>&1 &
feh=$!
pids+=("$feh")
until_ok 10 xdotool search --onlyvisible --pid "$feh" --name . || { echo "bench panel: feh did not show" >&2; exit 1; }
xdotool mousemove 160 140
measure "$feh"
echo "  feh, pointer resting on its window: $CPU%, $RATE switches/s"
