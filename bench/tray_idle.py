#!/usr/bin/env python3
"""What the tool costs while it waits in the tray, against the shown window.

Starts quorvane-config on the virtual wheel base, one game linked to a
profile, twice: once with its window shown and once with --hidden, and prints for each the CPU share of one core
over the measured time and the resident memory, nobody touching anything. The
demo's own control window stays closed in both runs: it is not the tool.

usage: bench/tray_idle.py PATH/TO/quorvane-config [seconds] [--processes N]

--processes N starts idle processes until N run on the machine, for the
process list a desktop session has (the watcher reads every process).

Uses the X display in $DISPLAY when there is one (run a tray host there to
measure with the icon docked), the offscreen platform otherwise."""

import os
import subprocess
import sys
import tempfile
import time

arguments = sys.argv[1:]
wanted_processes = 0
if "--processes" in arguments:
    at = arguments.index("--processes")
    wanted_processes = int(arguments[at + 1])
    del arguments[at:at + 2]
program = arguments[0]
seconds = float(arguments[1]) if len(arguments) > 1 else 20.0


def process_count():
    return sum(1 for name in os.listdir("/proc") if name.isdigit())


extra = [subprocess.Popen(["sleep", "3600"]) for _ in range(max(0, wanted_processes - process_count()))]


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
        # One game linked to a profile, as someone who keeps the tool in the
        # tray has: the watcher reads the process list every 2 s then.
        config = os.path.join(env["XDG_CONFIG_HOME"], "Orvelin Devices", "quorvane-config")
        os.makedirs(config)
        with open(os.path.join(config, "gameprofiles.ini"), "w") as rules:
            rules.write("[General]\nautoSwitch=true\n\n[rules]\n"
                        "1\\game=acgame.exe\n1\\profile=GT3\nsize=1\n")
        command = [program, "--simulate", "--sim-flash", os.path.join(scratch, "flash")]
        if hidden:
            command.append("--hidden")
        errors = open(os.path.join(scratch, "stderr"), "w+")
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=errors,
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
        if process.poll() is not None:
            errors.seek(0)
            sys.exit("quorvane-config ended early with status %d:\n%s"
                     % (process.returncode, errors.read()[-2000:]))
        with open("/proc/%d/status" % process.pid) as status:
            rss = int(next(l for l in status if l.startswith("VmRSS")).split()[1])
        process.terminate()
        process.wait(10)
    share = 100.0 * (cpu_after - cpu_before) / (wall_after - wall_before)
    return share, rss / 1024.0, wall_after - wall_before


# The idle processes go whatever happens to the measurement.
try:
    platform = "offscreen" if not os.environ.get("DISPLAY") else "X display " + os.environ["DISPLAY"]
    print("virtual wheel base, operational, %s, %d processes on the machine:" % (platform, process_count()))
    shown_cpu, shown_rss, wall = measure(hidden=False)
    print("  window shown:    %.2f %% of one core over %.0f s, resident memory %.1f MiB"
          % (shown_cpu, wall, shown_rss))
    hidden_cpu, hidden_rss, wall = measure(hidden=True)
    print("  hidden in tray:  %.2f %% of one core over %.0f s, resident memory %.1f MiB"
          % (hidden_cpu, wall, hidden_rss))
    print("  budget hidden: at most 0.20 %% of one core (%s), at most the shown window's memory (%s)"
          % ("within" if hidden_cpu <= 0.2 else "OVER", "within" if hidden_rss <= shown_rss else "OVER"))
finally:
    for process in extra:
        process.terminate()
        process.wait()
