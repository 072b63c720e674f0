#!/bin/bash
# Start-up of the main window against a bare Qt window showing one label: time from process start
# until the window is on screen and painted (the main window filled: catalogue, stored settings,
# first calculation). Runs the two alternately and prints each pair, the medians and their ratio.
#
#   benchmarks/startup.sh [BUILD_DIR] [PAIRS]        BUILD_DIR: default build-rel; PAIRS: default 12
#   xvfb-run -a benchmarks/startup.sh build-rel 14   without a display
#
# Build the probes first (a build without sanitizer, e.g. -DCMAKE_BUILD_TYPE=Release
# -DYUSUAN_SANITIZE=OFF -DYUSUAN_BUILD_BENCHMARKS=ON):
#   cmake --build build-rel --target yusuan_startup_probe bare_window_probe
set -euo pipefail

build=${1:-build-rel}
pairs=${2:-12}
program=$build/yusuan_startup_probe
bare=$build/bare_window_probe
for p in "$program" "$bare"; do
    [[ -x $p ]] || { echo "missing $p: build the targets yusuan_startup_probe and bare_window_probe" >&2; exit 2; }
done

# a per-user folder of its own, holding the settings a previous run left, as a user's next start finds them
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home/run
mkdir -m 700 "$XDG_RUNTIME_DIR"

# microseconds from the start of the process to the moment it reports being painted
elapsed() {
    local start painted
    start=$(date +%s%N)
    painted=$("$1")
    echo $(((painted - start) / 1000))
}

elapsed "$program" >/dev/null
elapsed "$bare" >/dev/null

programTimes=() bareTimes=()
for ((i = 1; i <= pairs; i++)); do
    if ((i % 2)); then
        b=$(elapsed "$bare")
        p=$(elapsed "$program")
    else
        p=$(elapsed "$program")
        b=$(elapsed "$bare")
    fi
    programTimes+=("$p")
    bareTimes+=("$b")
    awk -v i="$i" -v p="$p" -v b="$b" 'BEGIN {printf "pair %2d: program %7.1f ms  bare window %7.1f ms\n", i, p / 1000, b / 1000}'
done

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
mp=$(median "${programTimes[@]}")
mb=$(median "${bareTimes[@]}")
awk -v p="$mp" -v b="$mb" 'BEGIN {printf "median: program %.1f ms, bare window %.1f ms, ratio %.2f\n", p / 1000, b / 1000, p / b}'
