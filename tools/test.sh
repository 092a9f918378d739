#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs every test.
# With --sanitize it does the same in a separate AddressSanitizer + UndefinedBehaviorSanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

build=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DSIDELANE_WERROR=ON)
if [ "${1:-}" = "--sanitize" ]; then
  build=build-sanitize
  flags+=(-DSIDELANE_SANITIZE=ON -DSIDELANE_BENCH=OFF)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi

jobs=$(nproc)
cmake -S . -B "$build" -G Ninja "${flags[@]}" > /dev/null
cmake --build "$build" -j "$jobs"
if [ "$build" = build-sanitize ]; then
  # The system's OpenGL driver (Mesa) keeps allocations until the process ends, in a module that
  # is unloaded before the leak check can name it: the tests that draw run without the leak check.
  drawing='Gl|Screenshot|Screens'
  ctest --test-dir "$build" --output-on-failure -j "$jobs" -E "$drawing"
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 ctest --test-dir "$build" --output-on-failure -j "$jobs" -R "$drawing"
else
  ctest --test-dir "$build" --output-on-failure -j "$jobs"
fi
