#!/usr/bin/env bash
# The download cache's count as a whole process (bench_cache count: start, walk the folder, build the
# index oldest first, exit) beside find | sort and du -sb over the same folder, in one hyperfine run per
# size, at 20,000 and 200,000 files in host folders of 100: the time ratio at the larger size, the
# growth of the time per file from the smaller to the larger, and the index's memory per file (the
# growth of the peak resident size between the two sizes). Needs BENCH_BIN (the build's bench folder).
set -euo pipefail
: "${BENCH_BIN:?BENCH_BIN must name the folder that holds bench_cache}"
RUNS=${RUNS:-9}
COUNT="$BENCH_BIN/bench_cache"
MAXRSS=("$BENCH_BIN/bench_loader" maxrss)
command -v hyperfine >/dev/null || { echo "bench cache: hyperfine is missing" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

SMALL=20000
LARGE=200000

# median_rss KiB of three runs of a command
median_rss() {
    local a b c
    a=$("${MAXRSS[@]}" "$@")
    b=$("${MAXRSS[@]}" "$@")
    c=$("${MAXRSS[@]}" "$@")
    printf '%s\n%s\n%s\n' "$a" "$b" "$c" | sort -n | sed -n 2p
}

# times FILES: median seconds of the count, of find | sort (the C locale, its fastest) and of du
times() {
    local dir="$work/cache$1"
    hyperfine -N --runs "$RUNS" --warmup 2 --style none --export-csv "$work/times.csv" \
        "$COUNT count $dir" \
        "sh -c 'find $dir -printf \"%s %p\\n\" | LC_ALL=C sort >/dev/null'" \
        "du -sb $dir" >/dev/null
    # command,mean,stddev,median,user,system,min,max; counted from the end, as a command holds commas
    awk -F, 'NR > 1 { printf "%s ", $(NF - 4) }' "$work/times.csv"
}

for n in $SMALL $LARGE; do
    "$COUNT" make "$work/cache$n" "$n"
done
read -r count_s find_s du_s <<<"$(times $SMALL)"
read -r count_l find_l du_l <<<"$(times $LARGE)"
rss_s=$(median_rss "$COUNT" count "$work/cache$SMALL")
rss_l=$(median_rss "$COUNT" count "$work/cache$LARGE")

awk -v a="$count_l" -v b="$find_l" 'BEGIN { printf "bench cache-count-vs-find: %.2fx (goal <= 1.0x)\n", a / b }'
awk -v a="$count_l" -v b="$du_l" 'BEGIN { printf "bench cache-count-vs-du: %.2fx\n", a / b }'
awk -v s="$count_s" -v l="$count_l" -v ns=$SMALL -v nl=$LARGE \
    'BEGIN { printf "bench cache-count-growth: %.2f (goal <= 1.1)\n", (l / nl) / (s / ns) }'
awk -v s="$find_s" -v l="$find_l" -v ns=$SMALL -v nl=$LARGE \
    'BEGIN { printf "bench find-sort-growth: %.2f\n", (l / nl) / (s / ns) }'
awk -v s="$rss_s" -v l="$rss_l" -v ns=$SMALL -v nl=$LARGE \
    'BEGIN { printf "bench cache-memory: %.0f bytes/file (goal <= 100)\n", (l - s) * 1024 / (nl - ns) }'
for size in s l; do
    n=$SMALL c=$count_s f=$find_s d=$du_s r=$rss_s
    [ $size = l ] && n=$LARGE c=$count_l f=$find_l d=$du_l r=$rss_l
    awk -v n="$n" -v c="$c" -v f="$f" -v d="$d" -v r="$RUNS" -v m="$r" \
        'BEGIN { printf "  %d files, median of %d runs: count %.1f ms (peak %.1f MiB), find | sort %.1f ms, du -sb %.1f ms\n", n, r, c * 1000, m / 1024, f * 1000, d * 1000 }'
done
