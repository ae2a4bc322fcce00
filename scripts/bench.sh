#!/usr/bin/env bash
# Builds optimised and prints the benchmark figures.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-bench"
"$root/build-bench/bench/bench_devicelink" "$@"
