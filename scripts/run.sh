#!/usr/bin/env bash
# Installs what is missing, builds, and starts the tool on the virtual wheel
# base when no wheel base is attached. Extra arguments go to the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: the tool runs off screen (stop it with Ctrl+C)." >&2
    export QT_QPA_PLATFORM=offscreen
fi
# A wheel base on USB is used when one answers; otherwise the virtual one.
# One that is plugged in but cannot be opened is worth saying so.
source=(--simulate)
if problem="$("$root/build/cli/quorvane-cli" status 2>&1 >/dev/null)"; then
    source=()
elif [[ "$problem" == *"cannot be opened"* ]]; then
    echo "$problem" >&2
    echo "Starting on the virtual wheel base meanwhile." >&2
fi
exec "$root/build/app/quorvane-config" "${source[@]}" "$@"
