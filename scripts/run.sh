#!/usr/bin/env bash
# Installs what is missing, builds, and starts the tool on the virtual wheel
# base when no wheel base is attached. Extra arguments go to the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build"
exec "$root/build/cli/quorvane-cli" --simulate status "$@"
