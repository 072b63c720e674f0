#!/bin/bash
# Start-up of the main window against a bare Qt window showing one label: time from process start
# until the window is on screen and painted (the main window filled: catalogue, stored settings,
# first calculation). A third probe shows the main window's Chinese texts in one label, in the
# window's font: what the text alone costs. The three run in turn; each round and the medians and
# ratios are printed.
#
#   benchmarks/startup.sh [BUILD_DIR] [ROUNDS]       BUILD_DIR: default build-rel; ROUNDS: default 12
#   xvfb-run -a benchmarks/startup.sh build-rel 14   without a display
#
# Build the probes first (a build without sanitizer, e.g. -DCMAKE_BUILD_TYPE=Release
# -DYUSUAN_SANITIZE=OFF -DYUSUAN_BUILD_BENCHMARKS=ON):
#   cmake --build build-rel --target yusuan_startup_probe bare_window_probe text_window_probe
set -euo pipefail

build=${1:-build-rel}
rounds=${2:-12}
probes=("$build/yusuan_startup_probe" "$build/bare_window_probe" "$build/text_window_probe")
for p in "${probes[@]}"; do
    [[ -x $p ]] || { echo "missing $p: build the targets yusuan_startup_probe, bare_window_probe and text_window_probe" >&2; exit 2; }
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

for p in "${probes[@]}"; do elapsed "$p" >/dev/null; done

programTimes=() bareTimes=() textTimes=()
for ((i = 1; i <= rounds; i++)); do
    # each probe goes first in turn, so none always follows the same one
    for ((k = 0; k < 3; k++)); do
        case $(((i + k) % 3)) in
        0) p=$(elapsed "${probes[0]}") ;;
        1) b=$(elapsed "${probes[1]}") ;;
        2) t=$(elapsed "${probes[2]}") ;;
        esac
    done
    programTimes+=("$p")
    bareTimes+=("$b")
    textTimes+=("$t")
    awk -v i="$i" -v p="$p" -v b="$b" -v t="$t" \
        'BEGIN {printf "round %2d: program %7.1f ms  bare window %7.1f ms  text window %7.1f ms\n", i, p / 1000, b / 1000, t / 1000}'
done

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
mp=$(median "${programTimes[@]}")
mb=$(median "${bareTimes[@]}")
mt=$(median "${textTimes[@]}")
awk -v p="$mp" -v b="$mb" -v t="$mt" 'BEGIN {
    printf "median: program %.1f ms, bare window %.1f ms, text window %.1f ms\n", p / 1000, b / 1000, t / 1000
    printf "ratio: program / bare window %.2f, text window / bare window %.2f, program / text window %.2f\n", p / b, t / b, p / t
}'
