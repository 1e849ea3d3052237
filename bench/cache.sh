#!/usr/bin/env bash
# The download cache's count as a whole process (bench_cache count: start, walk the folder, build the
# index oldest first, exit) beside two peers over the same folder: find | sort doing the same work
# (every file's time, size and path, oldest first) and du -sb, the floor of a walk that sizes every
# file. At 200,000 and 1,000,000 files in host folders of 100; runs interleaved, medians of RUNS: the
# time ratios at each size, the growth of the count's time per file from the smaller size to the
# larger, and the index's memory per file (the growth of the peak resident size between the sizes).
# Needs BENCH_BIN (the build's bench folder).
set -euo pipefail
: "${BENCH_BIN:?BENCH_BIN must name the folder that holds bench_cache}"
RUNS=${RUNS:-7}
SMALL=${SMALL:-200000}
LARGE=${LARGE:-1000000}
BENCH="$BENCH_BIN/bench_cache"
for tool in find sort du; do
    command -v "$tool" >/dev/null || { echo "bench cache: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Fills $work/FILES.{count,find,du} with one "seconds KiB" line per run. Each round runs the three
# commands at both sizes, in an order that rotates from round to round, so that both sizes see the
# same load of a shared machine; a first round warms the file system's caches and is not kept.
measure() {
    local -a names=() cmds=() sizes=()
    for n in $SMALL $LARGE; do
        local dir="$work/cache$n"
        names+=(count find du) sizes+=("$n" "$n" "$n")
        cmds+=(
            "$BENCH count $dir"
            "sh -c 'find $dir -type f -printf \"%T@ %s %p\\n\" | LC_ALL=C sort -n'"
            "du -sb $dir"
        )
        : >"$work/$n.count" && : >"$work/$n.find" && : >"$work/$n.du"
    done
    local total=${#cmds[@]}
    for round in $(seq 0 "$RUNS"); do
        for k in $(seq 0 $((total - 1))); do
            local i=$(((round + k) % total))
            local line
            line=$(eval "\"$BENCH\" run ${cmds[$i]}")
            [ "$round" -eq 0 ] || echo "$line" >>"$work/${sizes[$i]}.${names[$i]}"
        done
    done
}

for n in $SMALL $LARGE; do
    "$BENCH" make "$work/cache$n" "$n"
done
measure

for n in $SMALL $LARGE; do
    for what in count find du; do
        eval "t_${what}_$n=$(cut -d' ' -f1 "$work/$n.$what" | median)"
    done
    eval "m_count_$n=$(cut -d' ' -f2 "$work/$n.count" | median)"
done

for n in $SMALL $LARGE; do
    c=$(eval echo "\$t_count_$n") f=$(eval echo "\$t_find_$n") d=$(eval echo "\$t_du_$n")
    awk -v a="$c" -v b="$d" -v n="$n" 'BEGIN { printf "bench cache-count-vs-du[%d]: %.2fx (goal <= 1.15x)\n", n, a / b }'
    awk -v a="$c" -v b="$f" -v n="$n" 'BEGIN { printf "bench cache-count-vs-find-sort[%d]: %.2fx (goal <= 1.0x)\n", n, a / b }'
done
cs=$(eval echo "\$t_count_$SMALL") cl=$(eval echo "\$t_count_$LARGE")
ds=$(eval echo "\$t_du_$SMALL") dl=$(eval echo "\$t_du_$LARGE")
ms=$(eval echo "\$m_count_$SMALL") ml=$(eval echo "\$m_count_$LARGE")
awk -v s="$cs" -v l="$cl" -v ns="$SMALL" -v nl="$LARGE" \
    'BEGIN { printf "bench cache-count-growth: %.2f (goal <= 1.1)\n", (l / nl) / (s / ns) }'
awk -v s="$ds" -v l="$dl" -v ns="$SMALL" -v nl="$LARGE" \
    'BEGIN { printf "bench du-growth: %.2f\n", (l / nl) / (s / ns) }'
awk -v s="$ms" -v l="$ml" -v ns="$SMALL" -v nl="$LARGE" \
    'BEGIN { printf "bench cache-memory: %.0f bytes/file (goal <= 100)\n", (l - s) * 1024 / (nl - ns) }'
for n in $SMALL $LARGE; do
    c=$(eval echo "\$t_count_$n") f=$(eval echo "\$t_find_$n") d=$(eval echo "\$t_du_$n") m=$(eval echo "\$m_count_$n")
    awk -v n="$n" -v c="$c" -v f="$f" -v d="$d" -v r="$RUNS" -v m="$m" \
        'BEGIN { printf "  %d files, median of %d interleaved runs: count %.1f ms (peak %.1f MiB), find | sort %.1f ms, du -sb %.1f ms\n", n, r, c * 1000, m / 1024, f * 1000, d * 1000 }'
done
