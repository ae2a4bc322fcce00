#!/usr/bin/env python3
"""Clones the repository into a scratch folder and prints the time from
starting scripts/run.sh there to the window shown, as a new user meets it:
configure, build and start from nothing. Also prints what run.sh showed the
user on the way, so doubled notices or a flood of build lines show up.

usage: bench/fresh_clone_run.py [RUNS]   (default 1; each run clones anew)

Clones the committed state (HEAD), not the work tree. Installs missing
Debian packages first (scripts/install-deps.sh), outside the timing: the
figure is the build and the start. Off screen, on the virtual wheel base, on
a terminal of its own. Wall-clock time: anything else using the CPU
meanwhile shows in it, so the CPU time of all of run.sh's processes and the
load average are printed beside it."""

import os
import re
import resource
import pty
import signal
import subprocess
import sys
import tempfile
import termios
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
runs = int(sys.argv[1]) if len(sys.argv) > 1 else 1
subprocess.run([os.path.join(root, "scripts", "install-deps.sh")], check=True)

for run in range(1, runs + 1):
    with tempfile.TemporaryDirectory() as scratch:
        clone = os.path.join(scratch, "clone")
        subprocess.run(["git", "clone", "-q", root, clone], check=True)
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        env["QT_QPA_PLATFORM"] = "offscreen"
        env["QT_LOGGING_RULES"] = "quorvane.app.info=true"  # the "window shown" line
        env["QUORVANE_INSTANCE_KEY"] = "QuorvaneFreshClone_%d" % os.getpid()
        env["XDG_DATA_HOME"] = os.path.join(scratch, "data")  # the virtual flash
        cpu_before = resource.getrusage(resource.RUSAGE_CHILDREN)
        started = time.monotonic()
        env.setdefault("TERM", "xterm")
        # On a terminal, as a user starts it: what it prints may depend on that.
        screen, terminal = pty.openpty()
        modes = termios.tcgetattr(terminal)
        modes[1] &= ~termios.ONLCR  # keep \n as it was written, so a \r is the program's
        termios.tcsetattr(terminal, termios.TCSANOW, modes)
        process = subprocess.Popen([os.path.join(clone, "scripts", "run.sh")],
                                   stdout=terminal, stderr=terminal, stdin=subprocess.DEVNULL,
                                   env=env, start_new_session=True)
        os.close(terminal)
        shown = None
        shown_to_user = []  # each line as it last stood on the screen
        text, overwritten, rewrites = b"", b"", 0

        def keep(line, rewrites):
            line = re.sub(r"\x1b\[[0-9;]*[A-Za-z]", "", line.decode(errors="replace"))
            if line and not line.startswith("quorvane."):  # diagnostics, not for the user
                shown_to_user.append(line + ("   (rewritten in place %d times)" % rewrites
                                             if rewrites else ""))

        # Byte by byte: a progress line rewrites itself after a \r.
        while True:
            try:
                byte = os.read(screen, 1)
            except OSError:  # the program closed the terminal
                byte = b""
            if not byte:
                break
            if byte == b"\r":
                overwritten, text, rewrites = text or overwritten, b"", rewrites + 1
            elif byte != b"\n":
                text += byte
            elif b"window shown" in text:
                shown = time.monotonic() - started
                break
            else:
                keep(text or overwritten, rewrites)
                text, overwritten, rewrites = b"", b"", 0
        with open("/proc/loadavg") as loadavg:
            load = loadavg.read().split()[0]
        os.killpg(process.pid, signal.SIGTERM)
        process.wait(10)
        os.close(screen)
        cpu_after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = (cpu_after.ru_utime + cpu_after.ru_stime) - (cpu_before.ru_utime + cpu_before.ru_stime)
        if shown is None:
            print("run %d: the window never showed; run.sh printed:" % run)
        else:
            print("run %d: fresh clone to window shown: %.1f s (CPU time %.0f s; "
                  "load average %s at the end, %d cores); run.sh printed %d lines:"
                  % (run, shown, cpu, load, os.cpu_count(), len(shown_to_user)))
        for line in shown_to_user[-40:]:
            print("  | " + line)
