#!/usr/bin/env bash
# Fuzzes the readers of outside input with the sanitizers on:
#   bash scripts/fuzz.sh [EXECUTIONS] [TARGET]
# EXECUTIONS per target (default 1000000); TARGET one of evaluator, custom-line, ini, pipe-file,
# detail-file or all (default). A crash or a sanitizer report stops the run with a non-zero exit.
set -euo pipefail
cd "$(dirname "$0")/.."
executions="${1:-1000000}"
target="${2:-all}"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYUSUAN_SANITIZE=ON \
  -DYUSUAN_BUILD_TESTS=ON >/dev/null
cmake --build build-fuzz --target yusuan_fuzz
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export QT_QPA_PLATFORM=offscreen
./build-fuzz/yusuan_fuzz "$target" "$executions"
