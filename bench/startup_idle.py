#!/usr/bin/env python3
"""Starts quorvane-config and prints the time from process start to the
window shown, then the CPU share and resident memory while it runs idle,
nobody touching anything.

usage: bench/startup_idle.py PATH/TO/quorvane-config [seconds] [--no-device]

By default it runs on the virtual wheel base, operational, with the live
display on. With --no-device it runs on the system's HID stack with no wheel
base attached, so the window looks for one once a second.
Uses the X display in $DISPLAY when there is one, the offscreen platform
otherwise."""

import os
import subprocess
import sys
import tempfile
import time

arguments = [a for a in sys.argv[1:] if a != "--no-device"]
no_device = "--no-device" in sys.argv[1:]
program = arguments[0]
seconds = float(arguments[1]) if len(arguments) > 1 else 30.0
ticks = os.sysconf("SC_CLK_TCK")

env = dict(os.environ)
env["QUORVANE_INSTANCE_KEY"] = "QuorvaneBench_%d" % os.getpid()
# The one diagnostic line the timing needs; the rest stay off, as for a user.
env["QT_LOGGING_RULES"] = "quorvane.app.info=true"
if not env.get("DISPLAY"):
    env["QT_QPA_PLATFORM"] = "offscreen"

with tempfile.TemporaryDirectory() as scratch:
    command = [program]
    if not no_device:
        command += ["--simulate", "--sim-flash", os.path.join(scratch, "flash")]
    started = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               env=env, text=True)
    device_found = False
    for line in process.stdout:
        device_found = device_found or "opened quorvane successfully" in line
        if "window shown" in line:
            break
    shown = time.monotonic() - started

    def cpu_seconds():
        with open("/proc/%d/stat" % process.pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / ticks

    time.sleep(2.0)  # past the first full read of the device
    cpu_before, wall_before = cpu_seconds(), time.monotonic()
    time.sleep(seconds)
    cpu_after, wall_after = cpu_seconds(), time.monotonic()
    with open("/proc/%d/status" % process.pid) as status:
        rss = next(l for l in status if l.startswith("VmRSS")).split()[1]
    process.terminate()
    process.wait(10)

where = "no device" if no_device else "virtual wheel base, operational"
if no_device and device_found:
    where = "a wheel base is attached, so not 'no device'"
platform = "offscreen" if env.get("QT_QPA_PLATFORM") == "offscreen" else "X display " + env["DISPLAY"]
print("%s, %s:" % (where, platform))
print("  start to window shown: %.0f ms" % (shown * 1000))
print("  idle CPU share over %.0f s: %.2f %% of one core" %
      (wall_after - wall_before, 100.0 * (cpu_after - cpu_before) / (wall_after - wall_before)))
print("  resident memory: %.1f MiB" % (int(rss) / 1024.0))
