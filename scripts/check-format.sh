#!/usr/bin/env bash
# Fails when a C++ file differs from what clang-format (.clang-format) makes of it; with --fix,
# formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -d '' files < <(git ls-files -z '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  # a table with trailing comments can take a second pass to settle
  for pass in 1 2 3; do
    clang-format -i "${files[@]}"
    clang-format --dry-run --Werror "${files[@]}" 2>/dev/null && break
  done
else
  clang-format --dry-run --Werror "${files[@]}"
fi
