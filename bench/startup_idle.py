#!/usr/bin/env python3
"""Starts quorvane-config and prints the time from process start to the
window shown, then the CPU share and resident memory while it runs idle,
nobody touching anything.

usage: bench/startup_idle.py PATH/TO/quorvane-config [seconds] [--no-device]
                             [--bare PATH/TO/bare_window] [--rounds N]

By default it runs on the virtual wheel base, operational, with the live
display on. With --no-device it runs on the system's HID stack with no wheel
base attached, so the window looks for one once a second. With --bare, a bare
QMainWindow (bench/bare_window) is measured the same way in the same run, in
turns with the tool (N rounds each, 1 by default), and the figures are
printed side by side with the tool's as multiples of the bare window's; each
figure is the median of the rounds. The bare window is also measured at the
size the tool's window opened at, with one line of text in it: the part of
the tool's figures that any window of its size showing text has.
Uses the X display in $DISPLAY when there is one, the offscreen platform
otherwise."""

import os
import statistics
import subprocess
import sys
import tempfile
import time


def option_value(name, default):
    if name not in sys.argv:
        return default
    at = sys.argv.index(name)
    value = sys.argv[at + 1]
    del sys.argv[at:at + 2]
    return value


bare_program = option_value("--bare", None)
rounds = max(1, int(option_value("--rounds", "1")))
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


def measure(command):
    """Start to window shown (s), idle CPU share (%), resident memory (MiB),
    and whether the tool found a wheel base."""
    started = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               env=env, text=True)
    device_found = False
    size = None
    for line in process.stdout:
        device_found = device_found or "opened quorvane successfully" in line
        if "window shown" in line:
            size = line.split("window shown at ")[-1].strip() if " at " in line else None
            break
    shown = time.monotonic() - started

    def cpu_seconds():
        # Every thread's time on a CPU, to the microsecond, where the kernel
        # tells it (/proc/PID/task/TID/sched); the clock ticks of
        # /proc/PID/stat are 10 ms, a tenth of a per cent over 10 s.
        try:
            total = 0.0
            for task in os.listdir("/proc/%d/task" % process.pid):
                with open("/proc/%d/task/%s/sched" % (process.pid, task)) as sched:
                    line = next(l for l in sched if l.startswith("se.sum_exec_runtime"))
                total += float(line.split(":")[1]) / 1000.0
            return total
        except (OSError, ValueError, StopIteration):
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
    cpu = 100.0 * (cpu_after - cpu_before) / (wall_after - wall_before)
    return shown * 1000, cpu, int(rss) / 1024.0, device_found, size


tool_runs, bare_runs, sized_runs = [], [], []
tool_size = None
device_found = False
with tempfile.TemporaryDirectory() as scratch:
    command = [program]
    if not no_device:
        command += ["--simulate", "--sim-flash", os.path.join(scratch, "flash")]
    for _ in range(rounds):
        if bare_program:
            bare_runs.append(measure([bare_program])[:3])
        *figures, found, size = measure(command)
        tool_runs.append(figures)
        device_found = device_found or found
        tool_size = tool_size or size
        if bare_program and tool_size:
            sized_runs.append(measure([bare_program, tool_size])[:3])


def median(runs, index):
    return statistics.median(run[index] for run in runs)


where = "no device" if no_device else "virtual wheel base, operational"
if no_device and device_found:
    where = "a wheel base is attached, so not 'no device'"
platform = "offscreen" if env.get("QT_QPA_PLATFORM") == "offscreen" else "X display " + env["DISPLAY"]
print("%s, %s%s:" % (where, platform,
                     ", median of %d rounds" % rounds if rounds > 1 else ""))
rows = [("start to window shown", "%.0f ms", 0),
        ("idle CPU share over %.0f s" % seconds, "%.3f %% of one core", 1),
        ("resident memory", "%.1f MiB", 2)]
for name, form, index in rows:
    line = "  %s: %s" % (name, form % median(tool_runs, index))
    if bare_runs:
        bare = median(bare_runs, index)
        line += "   bare window: " + form % bare
        if bare > 0:
            line += "   (%.2fx)" % (median(tool_runs, index) / bare)
    if sized_runs:
        line += "   bare window at %s with text: %s" % (tool_size, form % median(sized_runs, index))
    print(line)
