#!/usr/bin/env bash
# Counting a download cache of 100,000 files in 1,000 host folders against GNU find | sort over
# the same folder, in one run. Needs BENCH_BIN (the build's bench folder).
set -euo pipefail
: "${BENCH_BIN:?BENCH_BIN must name the folder that holds bench_cache}"
exec "$BENCH_BIN/bench_cache" "$@"
