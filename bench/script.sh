#!/usr/bin/env bash
# The script engine beside Lua 5.4 on the same two programs, in one run: a loop of integer additions and
# comparisons, and a scan that cuts 10,000 addresses out of a 1 MB page. Medians of RUNS runs each.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
: "${BENCH_BIN:?BENCH_BIN must name the folder that holds bench_script}"
LUA=${LUA:-lua5.4}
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
    echo "bench $name: $(awk -v a="$ours_time" -v b="$lua_time" 'BEGIN { printf "%.2f", a / b }')x (goal <= 5.0x)"
    echo "  engine ${ours_time} s, lua ${lua_time} s (median CPU time of $RUNS runs)"
}

loop_ours=$("$BENCH_BIN/bench_script" run "$HERE/script_loop.pas" "$RUNS")
loop_lua=$("$LUA" "$HERE/script_loop.lua" "$RUNS")
compare script-loop-vs-lua "$loop_ours" "$loop_lua"

scan_ours=$("$BENCH_BIN/bench_script" run "$HERE/script_scan.pas" "$RUNS" "$work/page.html")
scan_lua=$("$LUA" "$HERE/script_scan.lua" "$work/page.html" "$RUNS")
compare script-scan-vs-lua "$scan_ours" "$scan_lua"
