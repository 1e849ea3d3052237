#!/usr/bin/env bash
# The script engine beside Lua 5.4 on the same two programs, in one run: a loop of integer additions and
# comparisons, and a scan that cuts 10,000 addresses out of a 1 MB page. Medians of RUNS runs each.
# Then beside Free Pascal: the same .pas programs compiled with fpc -O2. One-character appends at two
# sizes show whether a string grows in place (the time of 400,000 over four times that of 100,000), and
# a 200 KB page built and cut the usual ways is timed as whole processes by hyperfine.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
: "${BENCH_BIN:?BENCH_BIN must name the folder that holds bench_script}"
LUA=${LUA:-lua5.4}
FPC=${FPC:-fpc}
RUNS=${RUNS:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$BENCH_BIN/bench_script" page "$work/page.html"

# compare NAME OURS LUA: both print "seconds result"; the results must agree.
compare() {
    local name=$1 ours=$2 lua=$3
    local ours_time=${ours%% *} ours_result=${ours#* } lua_time=${lua%% *} lua_result=${lua#* }
    if [ "$ours_result" != "$lua_result" ]; then
        echo "bench $name: results differ (engine: $ours_result, lua: $lua_result)" >&2
        exit 1
    fi
    echo "bench $name: $(awk -v a="$ours_time" -v b="$lua_time" 'BEGIN { printf "%.2f", a / b }')x (goal <= 2.0x)"
    echo "  engine ${ours_time} s, lua ${lua_time} s (median CPU time of $RUNS runs)"
}

loop_ours=$("$BENCH_BIN/bench_script" run "$HERE/script_loop.pas" "$RUNS")
loop_lua=$("$LUA" "$HERE/script_loop.lua" "$RUNS")
compare script-loop-vs-lua "$loop_ours" "$loop_lua"

scan_ours=$("$BENCH_BIN/bench_script" run "$HERE/script_scan.pas" "$RUNS" "$work/page.html")
scan_lua=$("$LUA" "$HERE/script_scan.lua" "$work/page.html" "$RUNS")
compare script-scan-vs-lua "$scan_ours" "$scan_lua"

# The fpc programs: each unit, in a file named after it as fpc wants, run from a one-line program.
fpc_build() {
    local unit=$1 file=$2
    cp "$file" "$work/$unit.pas"
    cp "$HERE/BenchIO.pas" "$work/BenchIO.pas"
    printf 'program Run;\n{$mode delphi}\nuses %s;\nbegin\n  Main;\nend.\n' "$unit" >"$work/Run$unit.dpr"
    "$FPC" -Mdelphi -O2 -Fu"$work" -FU"$work" -o"$work/$unit" "$work/Run$unit.dpr" >"$work/fpc.log" 2>&1 ||
        { cat "$work/fpc.log" >&2; exit 1; }
}
fpc_build BenchAppend "$HERE/script_append.pas"
fpc_build BenchPage "$HERE/script_page.pas"

# append SIZE: the engine's median CPU time; what it reports must be what the compiled program reports.
append() {
    local out expected
    out=$(BENCH_SIZE=$1 "$BENCH_BIN/bench_script" run "$HERE/script_append.pas" "$RUNS")
    expected=$(BENCH_SIZE=$1 "$work/BenchAppend")
    if [ "${out#* }" != "$expected" ]; then
        echo "bench script-append-growth: results differ (engine: ${out#* }, fpc: $expected)" >&2
        exit 1
    fi
    echo "${out%% *}"
}
small=$(append 100000)
large=$(append 400000)
echo "bench script-append-growth: $(awk -v a="$large" -v b="$small" 'BEGIN { printf "%.2f", a / (4 * b) }') (goal <= 1.3)"
echo "  engine ${small} s for 100,000 appends, ${large} s for 400,000 (median CPU time of $RUNS runs)"

page_ours=$("$BENCH_BIN/bench_script" run "$HERE/script_page.pas" 1)
page_fpc=$("$work/BenchPage")
if [ "${page_ours#* }" != "$page_fpc" ]; then
    echo "bench script-page-vs-fpc: results differ (engine: ${page_ours#* }, fpc: $page_fpc)" >&2
    exit 1
fi
hyperfine -N --runs "$RUNS" --warmup 2 --style none --export-csv "$work/page.csv" \
    "$(printf '%q ' "$BENCH_BIN/bench_script" run "$HERE/script_page.pas" 1)" "$work/BenchPage" >/dev/null
# command,mean,stddev,median,...: the median, counted from the end as a command may hold commas
t_ours=$(awk -F, 'NR == 2 { print $(NF - 4) }' "$work/page.csv")
t_fpc=$(awk -F, 'NR == 3 { print $(NF - 4) }' "$work/page.csv")
echo "bench script-page-vs-fpc: $(awk -v a="$t_ours" -v b="$t_fpc" 'BEGIN { printf "%.2f", a / b }')x (goal <= 5.0x)"
awk -v a="$t_ours" -v b="$t_fpc" -v r="$RUNS" \
    'BEGIN { printf "  engine %.4f s, fpc -O2 %.4f s (median wall time of %d whole processes)\n", a, b, r }'
