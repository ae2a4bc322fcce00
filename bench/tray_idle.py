#!/usr/bin/env python3
"""What the tool costs while it waits in the tray, against the shown window.

Starts quorvane-config on the virtual wheel base twice, once with its window
shown and once with --hidden, and prints for each the CPU share of one core
over the measured time and the resident memory, nobody touching anything. The
demo's own control window stays closed in both runs: it is not the tool.

usage: bench/tray_idle.py PATH/TO/quorvane-config [seconds]

Uses the X display in $DISPLAY when there is one (run a tray host there to
measure with the icon docked), the offscreen platform otherwise."""

import os
import subprocess
import sys
import tempfile
import time

program = sys.argv[1]
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20.0


def measure(hidden):
    env = dict(os.environ)
    env["QUORVANE_INSTANCE_KEY"] = "QuorvaneTrayBench_%d_%d" % (os.getpid(), hidden)
    env["QUORVANE_BENCH_WITHOUT_DEMO_WINDOW"] = "1"
    env["QT_LOGGING_RULES"] = "quorvane.app.info=true"
    if not env.get("DISPLAY"):
        env["QT_QPA_PLATFORM"] = "offscreen"
    with tempfile.TemporaryDirectory() as scratch:
        # A home of its own: no settings of the user's (start hidden, game
        # rules) change what is measured.
        env["HOME"] = scratch
        env["XDG_CONFIG_HOME"] = os.path.join(scratch, ".config")
        env["XDG_DATA_HOME"] = os.path.join(scratch, ".local", "share")
        command = [program, "--simulate", "--sim-flash", os.path.join(scratch, "flash")]
        if hidden:
            command.append("--hidden")
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                   env=env, text=True)
        started = "started hidden" if hidden else "window shown"
        for line in process.stdout:
            if started in line:
                break

        # The scheduler's nanoseconds on a CPU, summed over the threads:
        # clock ticks (10 ms) are too coarse for a budget of 2 ms a second.
        def cpu_seconds():
            total = 0
            for task in os.listdir("/proc/%d/task" % process.pid):
                try:
                    with open("/proc/%d/task/%s/schedstat" % (process.pid, task)) as stat:
                        total += int(stat.read().split()[0])
                except FileNotFoundError:
                    pass  # a thread that ended meanwhile
            return total / 1e9

        time.sleep(3.0)  # past the first full read of the device
        cpu_before, wall_before = cpu_seconds(), time.monotonic()
        time.sleep(seconds)
        cpu_after, wall_after = cpu_seconds(), time.monotonic()
        with open("/proc/%d/status" % process.pid) as status:
            rss = int(next(l for l in status if l.startswith("VmRSS")).split()[1])
        process.terminate()
        process.wait(10)
    share = 100.0 * (cpu_after - cpu_before) / (wall_after - wall_before)
    return share, rss / 1024.0, wall_after - wall_before


platform = "offscreen" if not os.environ.get("DISPLAY") else "X display " + os.environ["DISPLAY"]
print("virtual wheel base, operational, %s:" % platform)
shown_cpu, shown_rss, wall = measure(hidden=False)
print("  window shown:    %.2f %% of one core over %.0f s, resident memory %.1f MiB"
      % (shown_cpu, wall, shown_rss))
hidden_cpu, hidden_rss, wall = measure(hidden=True)
print("  hidden in tray:  %.2f %% of one core over %.0f s, resident memory %.1f MiB"
      % (hidden_cpu, wall, hidden_rss))
print("  budget hidden: at most 0.20 %% of one core (%s), at most the shown window's memory (%s)"
      % ("within" if hidden_cpu <= 0.2 else "OVER", "within" if hidden_rss <= shown_rss else "OVER"))
