#!/usr/bin/env python3
"""Starts quorvane-config on the virtual wheel base and prints the time from
process start to the window shown, then the CPU share and resident memory
while it runs idle (the live display on, nobody touching anything).

usage: bench/startup_idle.py PATH/TO/quorvane-config [seconds]
Uses the X display in $DISPLAY when there is one, the offscreen platform
otherwise."""

import os
import subprocess
import sys
import tempfile
import time

program = sys.argv[1]
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 30.0
ticks = os.sysconf("SC_CLK_TCK")

env = dict(os.environ)
env["QUORVANE_INSTANCE_KEY"] = "QuorvaneBench_%d" % os.getpid()
# The one diagnostic line the timing needs; the rest stay off, as for a user.
env["QT_LOGGING_RULES"] = "quorvane.app.info=true"
if not env.get("DISPLAY"):
    env["QT_QPA_PLATFORM"] = "offscreen"

with tempfile.TemporaryDirectory() as scratch:
    started = time.monotonic()
    process = subprocess.Popen(
        [program, "--simulate", "--sim-flash", os.path.join(scratch, "flash")],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
    for line in process.stdout:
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

print("start to window shown: %.0f ms" % (shown * 1000))
print("idle CPU share over %.0f s: %.2f %% of one core" %
      (wall_after - wall_before, 100.0 * (cpu_after - cpu_before) / (wall_after - wall_before)))
print("resident memory: %.1f MiB" % (int(rss) / 1024.0))
