#!/usr/bin/env bash
# Installs what is missing; checks the layers and the format of the changed
# files; builds with AddressSanitizer, UndefinedBehaviorSanitizer and
# warnings as errors, runs every test on Qt 5 and clang-tidy on every
# source; then builds against Qt 6 and runs every test there, the Debian
# package's checks among them (made from that build). Needs no display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# lintian and appstream judge the Debian package; cpack reads the programs'
# dependencies with file.
"$root/scripts/install-deps.sh" lintian appstream file
# No include runs against the layers (docs/ARCHITECTURE.md), and the C++
# files changed against the main branch are formatted; cheap, so first.
python3 "$root/scripts/check-layers.py"
"$root/scripts/check-format.sh"
build="$root/build-test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVANE_SANITIZE=ON \
    -DQUORVANE_WERROR=ON >/dev/null
cmake --build "$build"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
# clang-tidy's checks (.clang-tidy) on every source that build compiles, with
# its compile commands and generated headers: about five minutes on two cores.
"$root/scripts/tidy.sh" "$build" --all

# The same suite against Qt 6, where it is installed: without the sanitizers
# and the benchmarks, to keep the time down.
if dpkg-query -W -f='${Status}' qt6-base-dev 2>/dev/null | grep -q "install ok installed"; then
    qt6="$root/build-qt6"
    # With the precompiled Qt headers scripts/run.sh uses, so they stay built by a test.
    cmake -S "$root" -B "$qt6" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVANE_QT_MAJOR=6 \
        -DQUORVANE_BUILD_BENCH=OFF -DQUORVANE_PRECOMPILE_QT=ON -DQUORVANE_WERROR=ON >/dev/null
    cmake --build "$qt6"
    ctest --test-dir "$qt6" --output-on-failure -j"$(nproc)"
else
    echo "Qt 6 (qt6-base-dev) is not installed: the suite ran on Qt 5 only." >&2
fi
