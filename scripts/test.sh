#!/usr/bin/env bash
# Installs the packages, builds everything with the sanitizers and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# the format is checked first: it takes a second, the build minutes
bash scripts/check-format.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYUSUAN_SANITIZE=ON \
  -DYUSUAN_BUILD_TESTS=ON -DYUSUAN_BUILD_BENCHMARKS=ON -DYUSUAN_WERROR=ON >/dev/null
cmake --build build-test
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0
cd build-test
ctest --output-on-failure -j2
