#!/usr/bin/env bash
# Builds optimised and makes the Debian package: build-package/quorvane-config_*.deb
# (install it with: sudo apt install ./build-package/quorvane-config_*.deb),
# then has lintian and appstreamcli judge it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# cpack reads the binaries' dependencies with file.
"$root/scripts/install-deps.sh" file lintian appstream
build="$root/build-package"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build"
cd "$build"
rm -f quorvane-config_*.deb # one package to judge, this build's
cpack -G DEB
"$root/packaging/check-package.sh" "$build"/quorvane-config_*.deb
