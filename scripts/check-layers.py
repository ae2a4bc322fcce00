#!/usr/bin/env python3
"""Checks that no include runs against the layers (docs/ARCHITECTURE.md).

Every `#include "..."` of every source and header is mapped to the folder
that holds the header (the including file's own folder first, as the
compiler looks); a folder may include from the folders its rule names below
and from whatever those may use, nothing else. A generated form header
(ui_name.h) belongs to the folder of name.ui. Each CMakeLists.txt compiles
files of its own folder only (and of a folder of forms only that its rule
lets it use, as app/ does forms/).

Prints each breach as "file:line: rule" and exits 1; exits 0 when there is
none. Usage: check-layers.py [--root DIR]  (DIR: the repository, by default
the one holding this script).
"""

import argparse
import os
import re
import sys

# Folder -> the folders it may use directly. A file belongs to the longest
# folder of this table that holds it (app/views is app). None: may use
# anything (tests, benchmarks, fuzz targets).
RULES = {
    # 1. the device link, its seams (HidPort, Clock), wire records and texts
    "device": [],
    # 2. on the device link, QtCore only
    "hidapi": ["device"],
    "session": ["device"],
    "profiles": ["device"],
    "analog": ["device"],
    "games": ["device"],
    "reports": ["device"],
    "sim": ["device", "analog"],
    "live": ["device", "analog"],
    "update": ["device", "profiles", "analog"],
    # 3. what is wrong and what to try, QtCore only
    "diagnosis": ["device", "live", "profiles", "reports", "update"],
    # 4. widgets
    "profiles/ui": ["profiles", "session"],
    "analog/ui": ["analog", "session"],
    "games/ui": ["games"],
    "live/ui": ["live", "session"],
    "diagnosis/ui": ["diagnosis"],
    "wizards": ["session", "update"],
    "demo": ["sim"],
    "resources": [],
    # 5. the programs
    "forms": [],
    "app": ["session", "profiles/ui", "analog/ui", "games/ui", "live/ui", "diagnosis/ui",
            "wizards", "demo", "hidapi", "forms"],
    "cli": ["session", "diagnosis", "games", "sim", "hidapi"],
    # may use anything
    "tests": None,
    "bench": None,
    "fuzz": None,
}

# Files that belong to another folder's layer until they move there: they
# are checked as that folder's, and its CMakeLists.txt may compile them.
MISPLACED: dict = {}

# (file, included header) -> why it may, for now.
EXCEPTIONS: dict = {}
# An entry of either list that no longer applies is itself reported, so both
# only shrink.

SOURCE_SUFFIXES = (".cpp", ".h")
SKIPPED_DIRS = {".git", ".ci"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
CMAKE_PATH = re.compile(r'\$\{(?:PROJECT_SOURCE_DIR|CMAKE_SOURCE_DIR)\}/([^\s)"]+)|(\.\./[^\s)"]+)')
COMPILED = (".cpp", ".h", ".ui", ".qrc")


def owner(folder):
    """The folder of RULES a file in `folder` belongs to; None when none does."""
    while folder:
        if folder in RULES:
            return folder
        folder = os.path.dirname(folder)
    return None


def reachable(folder):
    """The folders `folder` may use: its rule's and theirs, and itself; None for anything."""
    if RULES[folder] is None:
        return None
    seen, todo = {folder}, list(RULES[folder])
    while todo:
        used = todo.pop()
        if used not in seen:
            seen.add(used)
            todo.extend(RULES[used] or [])
    return seen


def rules_problems():
    """Names in the table that are not in it, and cycles: the rule must be layers."""
    problems = []
    for folder, used in RULES.items():
        for name in used or []:
            if name not in RULES:
                problems.append(f"{__file__}: rule of {folder} names {name}, which has no rule")
    for folder, used in RULES.items():
        for name in used or []:
            if name in RULES and folder in (reachable(name) or set()):
                problems.append(f"{__file__}: rule of {folder} and rule of {name} make a cycle")
    return problems


def walk(root):
    """Every file of the tree, as a path relative to root with forward slashes."""
    for directory, subdirs, files in os.walk(root):
        subdirs[:] = sorted(d for d in subdirs
                            if d not in SKIPPED_DIRS and not d.startswith("build"))
        for name in sorted(files):
            path = os.path.relpath(os.path.join(directory, name), root)
            yield path.replace(os.sep, "/")


def check(root):
    files = list(walk(root))
    folders_of = {}  # file name -> the folders holding one of that name
    for path in files:
        folders_of.setdefault(os.path.basename(path), []).append(os.path.dirname(path))

    problems = rules_problems()
    used_exceptions = set()

    for path in files:
        if not path.endswith(SOURCE_SUFFIXES):
            continue
        folder = os.path.dirname(path)
        layer = MISPLACED.get(path) or owner(folder)
        if layer is None:
            problems.append(f"{path}:1: {folder or '.'} has no rule in scripts/check-layers.py")
            continue
        allowed = reachable(layer)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                header = match.group(1)
                name = os.path.basename(header)
                if name.endswith(".moc") or name.startswith("moc_"):
                    continue  # the file's own meta-object code
                looked_up = name
                if name.startswith("ui_") and name.endswith(".h"):
                    looked_up = name[3:-2] + ".ui"
                if "/" in header:
                    target = os.path.normpath(os.path.join(folder, header))
                    holders = [os.path.dirname(target).replace(os.sep, "/")]
                else:
                    holders = folders_of.get(looked_up, [])
                if folder in holders:
                    continue
                if not holders:
                    problems.append(f"{path}:{number}: {header} is in no folder of the tree")
                    continue
                if len(holders) > 1:
                    problems.append(f"{path}:{number}: {header} is in more than one folder "
                                    f"({', '.join(sorted(holders))}); give it a name of its own")
                    continue
                holder = holders[0]
                used = owner(holder)
                if allowed is None or used in allowed:
                    continue
                if (path, name) in EXCEPTIONS:
                    used_exceptions.add((path, name))
                    continue
                problems.append(f"{path}:{number}: {layer}/ may not use {used}/ "
                                f"(includes {holder}/{looked_up}); {layer}/ may use: "
                                f"{', '.join(sorted((allowed or set()) - {layer})) or 'nothing of ours'}")

    # Folders of forms only, without a library of their own (forms/): the
    # folder that may use them compiles them.
    code_folders = {os.path.dirname(p) for p in files
                    if p.endswith(".cpp") or p.endswith("CMakeLists.txt")}
    form_folders = {os.path.dirname(p) for p in files if p.endswith(".ui")} - code_folders

    for path in files:
        if os.path.basename(path) != "CMakeLists.txt":
            continue
        folder = os.path.dirname(path)
        layer = owner(folder)
        with open(os.path.join(root, path), encoding="utf-8") as lists:
            for number, line in enumerate(lists, 1):
                for match in CMAKE_PATH.finditer(line.split("#")[0]):
                    listed = match.group(1) or os.path.normpath(os.path.join(folder, match.group(2)))
                    if not listed.endswith(COMPILED):
                        continue
                    holder = os.path.dirname(listed)
                    if holder == folder:
                        continue
                    if layer is not None and holder in form_folders and owner(holder) in (reachable(layer) or set()):
                        continue
                    if MISPLACED.get(listed) == layer:
                        continue
                    problems.append(f"{path}:{number}: compiles {listed}, a file of another "
                                    f"folder; that folder's own CMakeLists.txt should")

    # The exceptions are this repository's: a tree without this script (a
    # test's fixture) has none to outlive.
    own_tree = os.path.exists(os.path.join(root, "scripts", "check-layers.py"))
    for key in sorted(EXCEPTIONS):
        if own_tree and key not in used_exceptions:
            problems.append(f"scripts/check-layers.py: the exception for {key[0]} using {key[1]} "
                            "is no longer needed; remove it")
    for path in sorted(MISPLACED):
        if own_tree and path not in files:
            problems.append(f"scripts/check-layers.py: {path} is no longer where MISPLACED "
                            "says; remove it from there")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    root = os.path.abspath(parser.parse_args().root)
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"check-layers: {len(problems)} include(s) or source list(s) against the layers "
              "(docs/ARCHITECTURE.md)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
