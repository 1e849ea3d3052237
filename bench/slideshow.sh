#!/usr/bin/env bash
# Picture windows playing one folder of photos at a 2-second interval with the default fade speed,
# on the offscreen platform: the share of the planned pictures that showed, and the CPU seconds of
# the whole process per picture shown against feh showing the same folder at the same interval in
# as many processes (in a virtual X server). Two sizes: 3 and 10 windows. Each size runs twice: the
# pointer resting on the first window (the play panel shown over it, as a user's pointer rests),
# then the pointer beside every window. Needs BENCH_BIN.
set -euo pipefail
: "${BENCH_BIN:?BENCH_BIN must name the folder that holds bench_slideshow}"
SECONDS_RUN=${SECONDS_RUN:-60}
INTERVAL=2
SIZES=${SIZES:-"3 10"}
for tool in feh Xvfb; do
    command -v "$tool" >/dev/null || { echo "bench slideshow: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/photos"
for i in $(seq -w 1 24); do
    "$BENCH_BIN/bench_loader" make "$work/photos/photo$i.jpg" $((1600 + 16 * 10#$i)) 1200
done

display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1

# ours WINDOWS on|off: sets SHOWN, PLANNED, CPU and PANEL.
ours() {
    rm -rf "$work/data" "$work/cache"
    mkdir -p "$work/data" "$work/cache"
    read -r _ SHOWN _ PLANNED _ CPU _ PANEL _ WINDOW_CPU < <(XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
        QT_QPA_PLATFORM=offscreen "$BENCH_BIN/bench_slideshow" ours "$work/photos" "$1" "$SECONDS_RUN" "$INTERVAL" "$2")
}

for windows in $SIZES; do
    if [ "$windows" = 10 ]; then suffix=""; goal=0.45; else suffix="[$windows windows]"; goal=0.8; fi
    ours "$windows" on
    on_shown=$SHOWN on_planned=$PLANNED on_cpu=$CPU on_panel=$PANEL on_window=$WINDOW_CPU
    ours "$windows" off
    off_shown=$SHOWN off_planned=$PLANNED off_cpu=$CPU off_panel=$PANEL off_window=$WINDOW_CPU
    [ "$on_panel" = 1 ] && [ "$off_panel" = 0 ] ||
        echo "bench slideshow: the play panel was $on_panel with the pointer on a window, $off_panel with it off" >&2

    pids=()
    for i in $(seq 1 "$windows"); do
        DISPLAY="$display" "$BENCH_BIN/bench_slideshow" peer "$SECONDS_RUN" "$INTERVAL" \
            feh --slideshow-delay "$INTERVAL" --geometry 320x240 --scale-down --no-menus "$work/photos" \
            >"$work/feh$i.txt" 2>/dev/null &
        pids+=($!)
    done
    wait "${pids[@]}"
    feh_cpu=$(awk '{ s += $2 } END { printf "%.3f", s }' "$work"/feh*.txt)
    # feh shows a picture at every interval, its first at the start; its count is the plan.
    feh_shown=$((windows * (SECONDS_RUN / INTERVAL)))

    awk -v s="$on_shown" -v p="$on_planned" -v x="$suffix" 'BEGIN { printf "bench slideshow-throughput%s: %.0f%% of planned pictures (goal >= 95%%)\n", x, 100 * s / p }'
    awk -v a="$on_cpu" -v s="$on_shown" -v b="$feh_cpu" -v f="$feh_shown" -v x="$suffix" -v g="$goal" \
        'BEGIN { printf "bench cpu-per-picture-vs-feh%s: %.2fx (goal <= %sx)\n", x, (a / (s > 0 ? s : 1)) / (b / f), g }'
    x="[pointer off${suffix:+, ${suffix:1:-1}}]"
    awk -v s="$off_shown" -v p="$off_planned" -v x="$x" 'BEGIN { printf "bench slideshow-throughput%s: %.0f%% of planned pictures (goal >= 95%%)\n", x, 100 * s / p }'
    awk -v a="$off_cpu" -v s="$off_shown" -v b="$feh_cpu" -v f="$feh_shown" -v x="$x" -v g="$goal" \
        'BEGIN { printf "bench cpu-per-picture-vs-feh%s: %.2fx (goal <= %sx)\n", x, (a / (s > 0 ? s : 1)) / (b / f), g }'
    for run in on off; do
        eval "s=\$${run}_shown p=\$${run}_planned a=\$${run}_cpu m=\$${run}_window"
        awk -v w="$windows" -v r="$run" -v s="$s" -v p="$p" -v a="$a" -v m="$m" -v b="$feh_cpu" -v f="$feh_shown" -v t="$SECONDS_RUN" \
            'BEGIN { n = s > 0 ? s : 1; printf "  %d windows for %d s, pointer %s a window: %d of %d pictures shown, %.2f CPU s (%.1f ms a picture, %.1f of them on the window thread); feh %.2f CPU s for %d (%.1f ms a picture)\n", w, t, r == "on" ? "on" : "off", s, p, a, 1000 * a / n, 1000 * m / n, b, f, 1000 * b / f }'
    done
done
