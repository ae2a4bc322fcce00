#!/usr/bin/env bash
# Builds optimised and makes the Debian package: build-package/quorvane-config_*.deb
# (install it with: sudo apt install ./build-package/quorvane-config_*.deb).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" file # cpack reads the binaries' dependencies with it
build="$root/build-package"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build"
cd "$build"
cpack -G DEB
