#!/usr/bin/env bash
# Times the history file's calls (history/history_bench.cpp): fills a
# history of 100,000 examinations, 1,000 of them one patient's, in a
# temporary folder, and prints the median of repeated runs of each lookup a
# report makes (earlier examinations, the chart series), of a write and of
# the listing, with the file's size. Not part of CI.
# Usage: bench_history.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR: a configured build (default build-release, as make release
#   makes it); RUNS: timed runs per call (default 51).
set -euo pipefail

build=${1:-build-release}
runs=${2:-51}
if [ ! -f "$build/CMakeCache.txt" ] || ! [[ $runs =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: bash $0 [CONFIGURED_BUILD_DIR] [RUNS]" >&2
  exit 2
fi
cmake --build "$build" -j 2 --target history_bench >/dev/null
echo "== history file, $(basename "$build")/history_bench"
"$build/history_bench" "" "$runs"
