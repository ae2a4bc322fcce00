#!/usr/bin/env python3
"""scripts/check-layers.py on small trees made for each case, and on this one."""

import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
SCRIPT = os.path.join(ROOT, "scripts", "check-layers.py")

# A tree that keeps the rule: the window uses the link, each form beside its code.
CLEAN = {
    "device/link.h": "#pragma once\n",
    "device/link.cpp": '#include "link.h"\n',
    "profiles/ui/dialog.ui": "<ui/>\n",
    "profiles/ui/dialog.cpp": '#include "ui_dialog.h"\n#include "link.h"\n',
    "app/window.h": "#pragma once\n",
    "app/window.cpp": '#include "window.h"\n#include "dialog.h"\n#include "link.h"\n',
    "app/CMakeLists.txt": "add_library(gui STATIC window.cpp)\n",
    "profiles/ui/dialog.h": "#pragma once\n",
}


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                out.write(text)
        done = subprocess.run([sys.executable, SCRIPT, "--root", root],
                              capture_output=True, text=True)
        return done.returncode, done.stdout


class CheckLayers(unittest.TestCase):
    def test_a_tree_that_keeps_the_rule_passes(self):
        self.assertEqual(run(CLEAN), (0, ""))

    def test_each_breach_fails_with_file_line_and_rule(self):
        cases = {
            "device includes the window": (
                {"device/link.cpp": '#include "link.h"\n\n#include "window.h"\n'},
                "device/link.cpp:3: device/ may not use app/ (includes app/window.h); "
                "device/ may use: nothing of ours"),
            "a core folder uses its widgets' form": (
                {"profiles/file.cpp": '#include "ui_dialog.h"\n'},
                "profiles/file.cpp:1: profiles/ may not use profiles/ui/ "
                "(includes profiles/ui/dialog.ui); profiles/ may use: device"),
            "a widget folder reaches a sibling it does not link": (
                {"games/ui/box.cpp": '#include "dialog.h"\n'},
                "games/ui/box.cpp:1: games/ui/ may not use profiles/ui/"),
            "a path that climbs out of the folder": (
                {"session/s.cpp": '#include "../app/window.h"\n'},
                "session/s.cpp:1: session/ may not use app/"),
            "a CMakeLists compiles another folder's file": (
                {"app/CMakeLists.txt":
                 "add_library(gui STATIC\n    ${PROJECT_SOURCE_DIR}/device/link.cpp)\n"},
                "app/CMakeLists.txt:2: compiles device/link.cpp, a file of another folder"),
            "two headers of one name": (
                {"app/link.h": "#pragma once\n"},
                "profiles/ui/dialog.cpp:2: link.h is in more than one folder (app, device)"),
            "a folder without a rule": (
                {"tools/x.cpp": '#include "link.h"\n'},
                "tools/x.cpp:1: tools has no rule"),
        }
        for name, (changes, expected) in cases.items():
            with self.subTest(name):
                code, out = run({**CLEAN, **changes})
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)

    def test_this_repository_keeps_the_rule(self):
        done = subprocess.run([sys.executable, SCRIPT], capture_output=True, text=True)
        self.assertEqual((done.returncode, done.stdout), (0, ""))


if __name__ == "__main__":
    unittest.main()
