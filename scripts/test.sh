#!/usr/bin/env bash
# Installs the packages, builds everything with the sanitizers and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# the format is checked first: it takes a second, the build minutes
bash scripts/check-format.sh
# -O1 -g1: with the undefined-behaviour checks, -O2 -g compiles two to four times slower, and line
# tables are all a sanitizer report needs (debug in a Debug build)
flags="-O1 -g1 -DNDEBUG"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYUSUAN_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" \
  -DYUSUAN_BUILD_TESTS=ON -DYUSUAN_BUILD_BENCHMARKS=ON -DYUSUAN_WERROR=ON >/dev/null
cmake --build build-test
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0
cd build-test
ctest --output-on-failure -j2
