#!/usr/bin/env bash
# A settings file of 10 and 15 MiB of blank lines (the reader refuses past 16 MiB) with one key at its end, read by our INI reader and
# by Qt's QSettings, each as a whole process in one hyperfine run: median times, their ratio, peak
# resident sizes (measured by bench_loader) and what each line costs beyond its own bytes. Needs
# BENCH_BIN (the build's bench folder).
set -euo pipefail
: "${BENCH_BIN:?BENCH_BIN must name the folder that holds bench_ini}"
RUNS=${RUNS:-5}
INI="$BENCH_BIN/bench_ini"
RSS="$BENCH_BIN/bench_loader"
command -v hyperfine >/dev/null || { echo "bench ini: hyperfine is missing" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median_rss() {
    local a b c
    a=$("$RSS" maxrss "$@")
    b=$("$RSS" maxrss "$@")
    c=$("$RSS" maxrss "$@")
    printf '%s\n%s\n%s\n' "$a" "$b" "$c" | sort -n | sed -n 2p
}

"$INI" make "$work/tiny.ini" 0
base=$(median_rss "$INI" ours "$work/tiny.ini")
for mb in 10 15; do
    file="$work/blank$mb.ini"
    "$INI" make "$file" "$mb"
    lines=$((mb * 1048576 / 2))
    hyperfine -N --runs "$RUNS" --warmup 1 --style none --export-csv "$work/times.csv" \
        "$INI ours $file" "$INI qsettings $file" "$INI ours $file write" >/dev/null
    t_ours=$(awk -F, 'NR == 2 { print $(NF - 4) }' "$work/times.csv")
    t_peer=$(awk -F, 'NR == 3 { print $(NF - 4) }' "$work/times.csv")
    t_write=$(awk -F, 'NR == 4 { print $(NF - 4) }' "$work/times.csv")
    m_ours=$(median_rss "$INI" ours "$file")
    m_peer=$(median_rss "$INI" qsettings "$file")
    m_write=$(median_rss "$INI" ours "$file" write)
    awk -v a="$t_ours" -v m="$mb" 'BEGIN { printf "bench ini-read-%dMiB-blank: %.0f ms (goal < 1000 ms)\n", m, a * 1000 }'
    awk -v a="$t_ours" -v b="$t_peer" -v m="$mb" 'BEGIN { printf "bench ini-read-vs-qsettings-%dMiB: %.2fx (goal <= 3.0x)\n", m, a / b }'
    awk -v a="$t_write" -v m="$mb" 'BEGIN { printf "bench ini-read-and-write-%dMiB-blank: %.0f ms (goal < 2000 ms)\n", m, a * 1000 }'
    awk -v a="$m_ours" -v b="$m_peer" -v m="$mb" 'BEGIN { printf "bench ini-peak-%dMiB: %.0f MiB (goal < qsettings %.0f MiB)\n", m, a / 1024, b / 1024 }'
    # Memory beyond the process's own and the file's bytes, per line.
    per_line='BEGIN { x = ((a - z) * 1024 - m * 1048576) / n; printf "%.1f", x < 0 ? 0 : x }'
    echo "bench ini-memory-per-line-$mb""MiB: $(awk -v a="$m_ours" -v z="$base" -v n="$lines" -v m="$mb" "$per_line") B (goal <= 48 B)"
    echo "bench ini-memory-per-line-with-write-$mb""MiB: $(awk -v a="$m_write" -v z="$base" -v n="$lines" -v m="$mb" "$per_line") B (goal <= 96 B)"
done
