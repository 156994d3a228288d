#!/usr/bin/env bash
# Builds the program and the whole test suite with AddressSanitizer (leak
# detection included) and UndefinedBehaviorSanitizer in build-sanitize/,
# warnings as errors, and runs the suite through ctest. Any sanitizer report
# fails the run, also one from a program whose exit code a test tolerates.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-sanitize
bash scripts/install-deps.sh
bash scripts/libharu.sh "$build/deps"

flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXML2GDT_WERROR=ON \
  -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" -j 2

# Reports also go to files, so that none is lost in a test's own output.
logs="$PWD/$build/sanitizer-logs"
rm -rf "$logs"
mkdir -p "$logs"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:log_path=$logs/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$logs/ubsan"

status=0
ctest --test-dir "$build" --output-on-failure || status=$?

reports=$(find "$logs" -type f | sort)
if [ -n "$reports" ]; then
  echo "Sanitizer reports:"
  for report in $reports; do
    echo "== $report"
    cat "$report"
  done
  status=1
fi
exit "$status"
