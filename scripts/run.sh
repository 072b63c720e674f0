#!/usr/bin/env bash
# Installs the packages, builds 澜禾雨算 and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DYUSUAN_BUILD_TESTS=OFF >/dev/null
cmake --build build-release
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "没有图形显示（DISPLAY 未设置），无法打开窗口。以下用命令行工具演示同一计算核心："
  echo "No display: the window cannot open. The command-line companion shows what the program computes:"
  set -x
  ./build-release/yusuan-cli provinces
  ./build-release/yusuan-cli formulas 北京 北京
  ./build-release/yusuan-cli calc --mode 1 --province 北京 --city 北京 --P 5 --t 5 --F 500 --psi 0.65
  { set +x; } 2>/dev/null
  echo "To see the window without a screen: xvfb-run -a ./build-release/yusuan"
  exit 0
fi
exec ./build-release/yusuan
