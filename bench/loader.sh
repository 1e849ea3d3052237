#!/usr/bin/env bash
# The picture loader's decode and fit of a JPEG file (into 800 x 800, written as a JPEG of quality 90)
# beside vipsthumbnail and ImageMagick's convert with its shrink-on-load hint doing the same job, each
# as a whole process, in one hyperfine run per picture. The floor: the loader's decode and fit inside
# a running process, as the program does it, beside libjpeg-turbo's own tjbench decoding the same
# file at the scale the loader chose, into the same pixel format, in rounds that take turns. Four
# pictures made here: 1920 x 1080, 5120 x 2880 baseline and progressive, 12000 x 8000. Also:
# vipsthumbnail's start-up (the same command on a 64 x 64 picture), the quality of the loader's
# picture against `vips resize` (Lanczos 3) of the whole decode, peak resident sizes, and ten
# progressive pictures loaded at once as ten windows start. Needs BENCH_BIN.
set -euo pipefail
: "${BENCH_BIN:?BENCH_BIN must name the folder that holds bench_loader}"
RUNS=${RUNS:-15}
# Rounds of the in-process comparison, and the seconds each side runs in a round.
ROUNDS=${ROUNDS:-5}
ROUND_TIME=${ROUND_TIME:-1}
SIZE=800
LOADER="$BENCH_BIN/bench_loader"
VIPS=${VIPS:-vipsthumbnail}
# The distribution's ImageMagick itself, not a wrapper that may stand before it on the path.
CONVERT=${CONVERT:-$(command -v /usr/bin/convert || command -v convert)}
for tool in hyperfine "$VIPS" "$CONVERT" vips tjbench; do
    command -v "$tool" >/dev/null || { echo "bench loader: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$LOADER" make "$work/hd.jpg" 1920 1080
"$LOADER" make "$work/5k.jpg" 5120 2880
"$LOADER" make "$work/5k-progressive.jpg" 5120 2880 progressive
"$LOADER" make "$work/12k.jpg" 12000 8000
"$LOADER" make "$work/tiny.jpg" 64 64

# median_rss KiB of three runs of a command
median_rss() {
    local a b c
    a=$("$LOADER" maxrss "$@")
    b=$("$LOADER" maxrss "$@")
    c=$("$LOADER" maxrss "$@")
    printf '%s\n%s\n%s\n' "$a" "$b" "$c" | sort -n | sed -n 2p
}

# One command line of a program and its arguments, quoted for hyperfine.
quoted() { printf '%q ' "$@"; }

median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

vips_tiny=("$VIPS" -s "$SIZE" -o "$work/tiny-out.jpg[Q=90]" "$work/tiny.jpg")
vs_vips=() vs_vips_net=() vs_tjbench=()

# tjbench_ms FILE SCALE: the mean time of one decode at SCALE/8 into four-byte pixels, in ms, as
# tjbench reports it (the file read into memory once, buffers kept between decodes)
tjbench_ms() {
    tjbench "$1" -scale "$2/8" -bgrx -nowrite -benchtime "$ROUND_TIME" -warmup 0.3 |
        awk '/Decompress/ && /Frame rate/ { printf "%.3f\n", 1000 / $(NF - 1) }'
}

# bench_picture NAME: the lines of one picture
bench_picture() {
    local name=$1 in="$work/$1.jpg"
    local scale width height
    read -r scale width height <<<"$("$LOADER" choice "$in" "$SIZE")"
    local ours=("$LOADER" fit "$in" "$work/ours.jpg" "$SIZE")
    local vips=("$VIPS" -s "$SIZE" -o "$work/vips.jpg[Q=90]" "$in")
    local magick=("$CONVERT" -define "jpeg:size=${width}x${height}" "$in" -resize "${SIZE}x${SIZE}" -quality 90
        "$work/magick.jpg")
    hyperfine -N --runs "$RUNS" --warmup 2 --style none --export-csv "$work/times.csv" \
        "$(quoted "${ours[@]}")" "$(quoted "${vips[@]}")" "$(quoted "${magick[@]}")" \
        "$(quoted "${vips_tiny[@]}")" >/dev/null
    # command,mean,stddev,median,user,system,min,max in the order given; counted from the end, as
    # a command may hold commas
    local t_ours t_vips t_magick t_start
    read -r t_ours t_vips t_magick t_start <<<"$(awk -F, 'NR > 1 { printf "%s ", $(NF - 4) }' "$work/times.csv")"

    # In process, the two sides taking turns so that a change in the machine's load meets both.
    local in_ours=() in_tj=() round
    for ((round = 0; round < ROUNDS; round++)); do
        in_ours+=("$("$LOADER" time "$in" "$SIZE" "$ROUND_TIME")")
        in_tj+=("$(tjbench_ms "$in" "$scale")")
    done
    local p_ours p_tj
    p_ours=$(printf '%s\n' "${in_ours[@]}" | median)
    p_tj=$(printf '%s\n' "${in_tj[@]}" | median)
    local m_ours m_vips
    m_ours=$(median_rss "${ours[@]}")
    m_vips=$(median_rss "${vips[@]}")

    # The independent reference: vips's Lanczos 3 over the whole decode, to the loader's size.
    local w h
    w=$(vipsheader -f width "$in")
    h=$(vipsheader -f height "$in")
    vips resize "$in" "$work/reference.png" "$(awk -v a="$width" -v b="$w" 'BEGIN { printf "%.17g", a / b }')" \
        --vscale "$(awk -v a="$height" -v b="$h" 'BEGIN { printf "%.17g", a / b }')" --kernel lanczos3 --gap 0
    local psnr
    psnr=$("$LOADER" psnr "$in" "$SIZE" "$work/reference.png")

    vs_vips+=("$(awk -v a="$t_ours" -v b="$t_vips" 'BEGIN { print a / b }')")
    vs_vips_net+=("$(awk -v a="$t_ours" -v b="$t_vips" -v s="$t_start" 'BEGIN { print a / (b - s) }')")
    vs_tjbench+=("$(awk -v a="$p_ours" -v b="$p_tj" 'BEGIN { print a / b }')")
    awk -v a="$t_ours" -v b="$t_vips" -v s="$t_start" -v n="$name" \
        'BEGIN { printf "bench loader-vs-vips[%s]: %.2fx (%.2fx without vips start-up)\n", n, a / b, a / (b - s) }'
    awk -v a="$t_ours" -v b="$t_magick" -v n="$name" 'BEGIN { printf "bench loader-vs-convert[%s]: %.2fx\n", n, a / b }'
    awk -v a="$p_ours" -v b="$p_tj" -v n="$name" -v s="$scale" -v r="$ROUNDS" \
        'BEGIN { printf "bench loader-vs-tjbench[%s]: %.2fx (in process, median of %d rounds: loader %.2f ms, tjbench %.2f ms at scale %d/8)\n", n, a / b, r, a, b, s }'
    echo "bench loader-psnr[$name]: $psnr dB (goal >= 42 dB)"
    awk -v a="$m_ours" -v b="$m_vips" -v n="$name" \
        'BEGIN { printf "bench loader-peak-memory[%s]: %.1f MiB (goal < vips %.1f MiB)\n", n, a / 1024, b / 1024 }'
    awk -v a="$t_ours" -v b="$t_vips" -v c="$t_magick" -v s="$t_start" -v r="$RUNS" -v sc="$scale" \
        'BEGIN { printf "  whole processes, median of %d runs: loader %.1f ms (scale %d/8), vipsthumbnail %.1f ms (its start-up %.1f ms), convert %.1f ms\n", r, a * 1000, sc, b * 1000, s * 1000, c * 1000 }'
}

for picture in hd 5k 5k-progressive 12k; do
    bench_picture "$picture"
done

printf '%s\n' "${vs_vips[@]}" | median | awk '{ printf "bench loader-vs-vips: %.2fx (goal <= 0.5x)\n", $1 }'
printf '%s\n' "${vs_vips_net[@]}" | median | awk '{ printf "bench loader-vs-vips-without-start-up: %.2fx\n", $1 }'
largest=$(printf '%s\n' "${vs_tjbench[@]}" | sort -g | tail -1)
printf '%s\n' "${vs_tjbench[@]}" | median | awk -v m="$largest" \
    '{ printf "bench loader-vs-tjbench: %.2fx (goal <= 1.1x median, none above 1.4x; largest %.2fx)\n", $1, m }'

# Ten windows starting at once, each with a progressive picture of its own.
for i in 0 1 2 3 4 5 6 7 8 9; do cp "$work/5k-progressive.jpg" "$work/start$i.jpg"; done
startup=$(median_rss "$LOADER" startup 10 "$SIZE" "$work"/start?.jpg)
one=$(median_rss "$LOADER" startup 1 "$SIZE" "$work/start0.jpg")
awk -v a="$startup" -v b="$one" \
    'BEGIN { printf "bench loader-startup-peak-memory: %.1f MiB (goal < 150 MiB; one picture alone %.1f MiB)\n", a / 1024, b / 1024 }'
