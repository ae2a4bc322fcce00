#!/usr/bin/env bash
# Builds optimised and prints the benchmark figures: the device link's own
# cost per request, one frame of the wheel display, the profile file and the
# long profile sequences, one poll of the game watcher with 500 processes, and
# the program's start-up time, idle CPU share and memory on the virtual wheel
# base (30 s).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-bench"
"$root/build-bench/bench/bench_devicelink"
"$root/build-bench/bench/bench_wheelframe"
"$root/build-bench/bench/bench_profiles"
"$root/build-bench/bench/bench_gamewatch"
"$root/build-bench/bench/bench_firmwareupload"
python3 "$root/bench/startup_idle.py" "$root/build-bench/app/quorvane-config" "${IDLE_SECONDS:-30}"
