#!/usr/bin/env bash
# Builds optimised and prints the benchmark figures: the device link's own
# cost per request and the CPU time of a status round trip to a device that
# answers in 2 ms, the drive configuration upload, one frame of the wheel
# display and the repaint cost of an unchanged status pass, the profile file
# and the long profile sequences, one poll of the game watcher with 500
# processes, the window's CPU share with the wheel turning while shown,
# behind another tab, covered, minimised and hidden (WINDOW_SECONDS each,
# 10 s), and the program's start-up time, idle CPU share and memory beside a
# bare QMainWindow's, operational on the virtual wheel base and with no
# device, off screen and under Xvfb (IDLE_SECONDS each, 30 s, in
# IDLE_ROUNDS turns, 3); the Live view's repaint with 10 s of
# four series at 1 kHz beside Qt Charts drawing the same, and the joystick
# reports the device sent against those the ring received over the window's
# passes on three tabs (RING_SECONDS, 20 s, each), the Live tab last, with the
# process's CPU share on each.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" xvfb xauth libqt5charts5-dev
cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-bench"
"$root/build-bench/bench/bench_devicelink"
"$root/build-bench/bench/bench_wheelframe"
"$root/build-bench/bench/bench_profiles"
"$root/build-bench/bench/bench_gamewatch"
"$root/build-bench/bench/bench_firmwareupload"
"$root/build-bench/bench/bench_liveview"
"$root/build-bench/bench/bench_reportring" "${RING_SECONDS:-20}"
env -u DISPLAY "$root/build-bench/bench/bench_windowidle" "${WINDOW_SECONDS:-10}"
xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$root/build-bench/bench/bench_windowidle" "${WINDOW_SECONDS:-10}"
idle=("$root/bench/startup_idle.py" "$root/build-bench/app/quorvane-config" "${IDLE_SECONDS:-30}"
      --bare "$root/build-bench/bench/bare_window" --rounds "${IDLE_ROUNDS:-3}")
for device in "" --no-device; do
    env -u DISPLAY python3 "${idle[@]}" $device
    xvfb-run -a -s "-screen 0 1920x1080x24" python3 "${idle[@]}" $device
done
# Waiting in the tray against the shown window.
tray=("$root/bench/tray_idle.py" "$root/build-bench/app/quorvane-config" "${TRAY_SECONDS:-20}")
env -u DISPLAY python3 "${tray[@]}"
xvfb-run -a -s "-screen 0 1920x1080x24" python3 "${tray[@]}"
