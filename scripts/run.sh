#!/usr/bin/env bash
# Installs what is missing, builds, and starts the tool on the virtual wheel
# base when no wheel base is attached. Extra arguments go to the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
"$root/scripts/install-deps.sh"
# The programs and what installing them takes; no tests, no benchmarks.
# Optimised without debug information, which would add a quarter to the
# build from scratch, and with Qt's headers parsed once.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCH=OFF -DQUORVANE_PRECOMPILE_QT=ON >/dev/null

# One line that counts the build's steps; the compiler's words go to
# build.log, and to the screen only when the build fails.
log="$build/build.log"
show_progress() {
    local line step=""
    while IFS= read -r line; do
        if [[ "$line" =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
            step="${BASH_REMATCH[1]} of ${BASH_REMATCH[2]}"
            [ -t 2 ] && printf '\rBuilding: step %s' "$step" >&2
        fi
    done
    if [ -n "$step" ]; then
        [ -t 2 ] && printf '\r\033[K' >&2
        echo "Built in $SECONDS s (steps in ${log#"$root/"})." >&2
    fi
}
[ -t 2 ] || echo "Building (steps in ${log#"$root/"})..." >&2
SECONDS=0
if ! cmake --build "$build" 2>&1 | tee "$log" | show_progress; then
    echo "The build failed:" >&2
    sed -n '/^FAILED:/,$p' "$log" >&2
    exit 1
fi

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: the tool runs off screen (stop it with Ctrl+C)." >&2
    export QT_QPA_PLATFORM=offscreen
fi
# A wheel base on USB is used when one answers; otherwise the virtual one.
# One that is plugged in but cannot be opened is worth saying so.
source=(--simulate)
if problem="$("$build/cli/quorvane-cli" status 2>&1 >/dev/null)"; then
    source=()
elif [[ "$problem" == *"cannot be opened"* ]]; then
    echo "$problem" >&2
    echo "Starting on the virtual wheel base meanwhile." >&2
fi
exec "$build/app/quorvane-config" "${source[@]}" "$@"
