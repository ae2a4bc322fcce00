#!/usr/bin/env bash
# Fails when a C++ file changed against the main branch (scripts/changed-files.sh)
# is not formatted as .clang-format says; `clang-format -i FILE` mends it.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(scripts/changed-files.sh)
[ ${#files[@]} -eq 0 ] && exit 0
clang-format --dry-run --Werror "${files[@]}"
