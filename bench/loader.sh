#!/usr/bin/env bash
# The picture loader's decode and fit of a JPEG file beside vipsthumbnail and ImageMagick convert doing
# the same job (fit into 800 x 800, write a JPEG of quality 90), each as a whole process, in one
# hyperfine run: median time ratios, peak resident sizes, and the quality of the loader's picture against
# a fit of the full-size decode with the same kernel. Runs on a 5120 x 2880 picture made here and on
# every JPEG file named on the command line. Needs BENCH_BIN (the build's bench folder).
set -euo pipefail
: "${BENCH_BIN:?BENCH_BIN must name the folder that holds bench_loader}"
RUNS=${RUNS:-15}
SIZE=800
LOADER="$BENCH_BIN/bench_loader"
VIPS=${VIPS:-vipsthumbnail}
# The distribution's ImageMagick itself, not a wrapper that may stand before it on the path.
CONVERT=${CONVERT:-$(command -v /usr/bin/convert || command -v convert)}
for tool in hyperfine "$VIPS" "$CONVERT"; do
    command -v "$tool" >/dev/null || { echo "bench loader: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$LOADER" make "$work/picture.jpg" 5120 2880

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

# bench_picture FILE SUFFIX: SUFFIX tells the lines of one picture from another's
bench_picture() {
    local in=$1 suffix=$2
    local ours=("$LOADER" fit "$in" "$work/ours.jpg" "$SIZE")
    local vips=("$VIPS" -s "$SIZE" -o "$work/vips.jpg[Q=90]" "$in")
    local magick=("$CONVERT" "$in" -resize "${SIZE}x${SIZE}" -quality 90 "$work/magick.jpg")
    hyperfine -N --runs "$RUNS" --warmup 2 --style none --export-csv "$work/times.csv" \
        "$(quoted "${ours[@]}")" "$(quoted "${vips[@]}")" "$(quoted "${magick[@]}")" >/dev/null
    # command,mean,stddev,median,user,system,min,max in the order given; counted from the end, as
    # a command may hold commas
    local t_ours t_vips t_magick
    t_ours=$(awk -F, 'NR == 2 { print $(NF - 4) }' "$work/times.csv")
    t_vips=$(awk -F, 'NR == 3 { print $(NF - 4) }' "$work/times.csv")
    t_magick=$(awk -F, 'NR == 4 { print $(NF - 4) }' "$work/times.csv")
    local m_ours m_vips m_magick
    m_ours=$(median_rss "${ours[@]}")
    m_vips=$(median_rss "${vips[@]}")
    m_magick=$(median_rss "${magick[@]}")
    local psnr
    psnr=$("$LOADER" psnr "$in" "$SIZE")

    awk -v a="$t_ours" -v b="$t_vips" -v s="$suffix" 'BEGIN { printf "bench loader-vs-vips%s: %.2fx (goal <= 1.0x)\n", s, a / b }'
    awk -v a="$t_ours" -v b="$t_magick" -v s="$suffix" 'BEGIN { printf "bench loader-vs-convert%s: %.2fx (goal <= 0.25x)\n", s, a / b }'
    awk -v a="$m_ours" -v b="$m_vips" -v s="$suffix" 'BEGIN { printf "bench loader-peak-memory%s: %.0f MiB (goal < vips %.0f MiB)\n", s, a / 1024, b / 1024 }'
    echo "bench loader-psnr$suffix: $psnr dB (goal >= 36 dB)"
    awk -v a="$t_ours" -v b="$t_vips" -v c="$t_magick" -v ma="$m_ours" -v mb="$m_vips" -v mc="$m_magick" -v r="$RUNS" \
        'BEGIN { printf "  median of %d runs: loader %.1f ms, vipsthumbnail %.1f ms, convert %.1f ms; peak %.1f / %.1f / %.1f MiB\n", r, a * 1000, b * 1000, c * 1000, ma / 1024, mb / 1024, mc / 1024 }'
}

bench_picture "$work/picture.jpg" ""
for file in "$@"; do
    bench_picture "$file" "[$(basename "$file")]"
done
