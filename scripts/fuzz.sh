#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-14 (AddressSanitizer and
# UndefinedBehaviorSanitizer on the whole build) in build-fuzz/ and runs each
# for a bounded time on a copy of its seed corpus. Exits non-zero when a
# target finds a crash, a leak, a timeout or a broken invariant.
# Usage: fuzz.sh [seconds per target, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: bash scripts/fuzz.sh [seconds]" >&2
  exit 2
fi
build=build-fuzz
targets=(fuzz_request fuzz_config fuzz_document)

bash scripts/install-deps.sh cmake make clang-14 libclang-rt-14-dev libtinyxml2-dev libsqlite3-dev \
  fonts-liberation2 fonttools icc-profiles-free
bash scripts/libharu.sh "$build/deps"

flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_CXX_FLAGS="$flags" \
  -DXML2GDT_FUZZ=ON -DXML2GDT_TESTS=OFF >/dev/null
if [ ! -d "$build/fuzz" ]; then
  echo "The build does not include fuzz/: CMakeLists.txt needs" \
       "'if(XML2GDT_FUZZ) add_subdirectory(fuzz) endif()'." >&2
  exit 2
fi
cmake --build "$build" -j 2 --target "${targets[@]}"

# What a crash report needs; leaks count as findings.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

max_len() {
  case $1 in
    fuzz_document) echo 65536 ;;
    *) echo 8192 ;;
  esac
}

failed=0
summary=()
for target in "${targets[@]}"; do
  run="$build/fuzz-run/$target"
  rm -rf "$run"
  mkdir -p "$run/corpus" "$run/artifacts"
  cp fuzz/corpus/"$target"/* "$run/corpus/"
  options=(-max_total_time="$seconds" -max_len="$(max_len "$target")"
           -timeout=30 -rss_limit_mb=4096 -print_final_stats=1
           -artifact_prefix="$run/artifacts/")
  [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
  echo "== $target: ${seconds}s"
  status=0
  # Inputs of faults found before are read as seeds, so each run checks them.
  dirs=("$run/corpus")
  [ -d "fuzz/regressions/$target" ] && dirs+=("fuzz/regressions/$target")
  "$build/fuzz/$target" "${options[@]}" "${dirs[@]}" >"$run/log" 2>&1 || status=$?

  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run/log" | tail -n 1 || true)
  coverage=$(grep -oE '(INITED|DONE|pulse|NEW|REDUCE|RELOAD) +cov: [0-9]+ ft: [0-9]+' "$run/log" |
             tail -n 1 | sed -E 's/.*cov: ([0-9]+) ft: ([0-9]+)/\1 edges, \2 features/' || true)
  corpus_files=$(find "$run/corpus" -type f | wc -l)
  artifacts=$(find "$run/artifacts" -type f | sort)
  if [ "$status" -eq 0 ] && [ -z "$artifacts" ]; then
    result=ok
  else
    result="FAILED (exit $status)"
    failed=1
    # The report: the sanitizer's or the invariant's message and its stack.
    grep -E -A 40 '^==[0-9]+==ERROR|invariant failed|runtime error|ALARM|deadly signal' \
      "$run/log" | head -n 80 || tail -n 40 "$run/log"
    for artifact in $artifacts; do
      echo "reproducer: $artifact"
    done
  fi
  summary+=("$(printf '%-14s %12s executions  coverage %s  corpus %s files  %s' \
    "$target" "${executions:-?}" "${coverage:-?}" "$corpus_files" "$result")")
done

echo "== fuzzing summary (${seconds}s per target; logs in $build/fuzz-run/)"
printf '%s\n' "${summary[@]}"
exit "$failed"
