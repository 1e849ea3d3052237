#!/usr/bin/env bash
# ReplaceSubString beside QString::replace on pages (same result, no chained replacements) and beside
# the definition's plain search from the start on chains of swaps, each at two sizes, in one process.
set -euo pipefail
: "${BENCH_BIN:?BENCH_BIN must name the folder that holds bench_replace}"
RUNS=${RUNS:-7} "$BENCH_BIN/bench_replace"
