#!/usr/bin/env bash
# Picture windows playing one folder of photos at a 2-second interval with the default fade speed,
# on the offscreen platform: the share of the planned pictures that showed, and the CPU seconds of
# the whole process per picture shown against feh showing the same folder at the same interval in
# as many processes (in a virtual X server) at the same time. Two sizes: 3 and 10 windows. Each size
# runs with the pointer resting on the first window (the play panel shown over it, as a user's
# pointer rests), then with the pointer beside every window, each ROUNDS times. Needs BENCH_BIN.
set -euo pipefail
: "${BENCH_BIN:?BENCH_BIN must name the folder that holds bench_slideshow}"
SECONDS_RUN=${SECONDS_RUN:-60}
INTERVAL=2
SIZES=${SIZES:-"3 10"}
ROUNDS=${ROUNDS:-3}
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

# One round: WINDOWS windows of ours with the pointer on|off, and feh in as many processes at the
# same time, so that both meet the same machine (its load drifts by 15% between minutes here); they
# need little of it, a few percent of one core each. Prints "SHOWN PLANNED CPU PANEL WINDOW_CPU FEH_CPU".
round() {
    local windows=$1 pointer=$2 pids=() i line
    rm -rf "$work/data" "$work/cache" "$work"/feh*.txt
    mkdir -p "$work/data" "$work/cache"
    for i in $(seq 1 "$windows"); do
        DISPLAY="$display" "$BENCH_BIN/bench_slideshow" peer "$SECONDS_RUN" "$INTERVAL" \
            feh --slideshow-delay "$INTERVAL" --geometry 320x240 --scale-down --no-menus "$work/photos" \
            >"$work/feh$i.txt" 2>/dev/null &
        pids+=($!)
    done
    line=$(XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" QT_QPA_PLATFORM=offscreen \
        "$BENCH_BIN/bench_slideshow" ours "$work/photos" "$windows" "$SECONDS_RUN" "$INTERVAL" "$pointer")
    wait "${pids[@]}"
    echo "$line" | awk -v f="$(awk '{ s += $2 } END { printf "%.3f", s }' "$work"/feh*.txt)" \
        '{ print $2, $4, $6, $8, $10, f }'
}

# The median of the numbers given.
median() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Figures of ROUNDS rounds, each the median: a round's ratio is taken against the feh of its round.
for windows in $SIZES; do
    if [ "$windows" = 10 ]; then suffix=""; goal=0.45; else suffix="[$windows windows]"; goal=0.8; fi
    # feh shows a picture at every interval, its first at the start; its count is the plan.
    feh_shown=$((windows * (SECONDS_RUN / INTERVAL)))
    for pointer in on off; do
        shares=() ratios=() ms=() window_ms=() feh_ms=()
        for _ in $(seq 1 "$ROUNDS"); do
            read -r shown planned cpu panel window_cpu feh_cpu < <(round "$windows" "$pointer")
            want=$([ "$pointer" = on ] && echo 1 || echo 0)
            [ "$panel" = "$want" ] ||
                echo "bench slideshow: the play panel was $panel with the pointer $pointer the windows" >&2
            n=$((shown > 0 ? shown : 1))
            shares+=("$(awk -v s="$shown" -v p="$planned" 'BEGIN { print 100 * s / p }')")
            ratios+=("$(awk -v a="$cpu" -v n="$n" -v b="$feh_cpu" -v f="$feh_shown" 'BEGIN { printf "%.3f", (a / n) / (b / f) }')")
            ms+=("$(awk -v a="$cpu" -v n="$n" 'BEGIN { print 1000 * a / n }')")
            window_ms+=("$(awk -v a="$window_cpu" -v n="$n" 'BEGIN { print 1000 * a / n }')")
            feh_ms+=("$(awk -v b="$feh_cpu" -v f="$feh_shown" 'BEGIN { print 1000 * b / f }')")
        done
        if [ "$pointer" = on ]; then x=$suffix; else x="[pointer off${suffix:+, ${suffix:1:-1}}]"; fi
        awk -v v="$(median "${shares[@]}")" -v x="$x" 'BEGIN { printf "bench slideshow-throughput%s: %.0f%% of planned pictures (goal >= 95%%)\n", x, v }'
        awk -v v="$(median "${ratios[@]}")" -v x="$x" -v g="$goal" 'BEGIN { printf "bench cpu-per-picture-vs-feh%s: %.2fx (goal <= %sx)\n", x, v, g }'
        awk -v w="$windows" -v t="$SECONDS_RUN" -v r="$pointer" -v k="$ROUNDS" -v a="$(median "${ms[@]}")" \
            -v m="$(median "${window_ms[@]}")" -v b="$(median "${feh_ms[@]}")" -v all="${ratios[*]}" \
            'BEGIN { printf "  %d windows for %d s, pointer %s a window, median of %d rounds: %.1f ms CPU a picture (%.1f of them on the window thread); feh beside it %.1f ms a picture; ratio of each round: %s\n", w, t, r, k, a, m, b, all }'
    done
done
