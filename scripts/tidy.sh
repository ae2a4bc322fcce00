#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) on the C++ sources changed against the main
# branch (scripts/changed-files.sh; a changed header through the source of its
# name), or on every source with --all, with the compile commands of a build
# made before: scripts/tidy.sh BUILD_DIR [--all]. Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$1"
if [ "${2:-}" = "--all" ]; then
    mapfile -t sources < <(git ls-files '*.cpp')
else
    sources=()
    while read -r file; do
        case "$file" in
        *.cpp) sources+=("$file") ;;
        *.h) [ -f "${file%.h}.cpp" ] && sources+=("${file%.h}.cpp") ;;
        esac
    done < <(scripts/changed-files.sh)
fi
# Only what the build compiles (not the other system's process list, say).
mapfile -t sources < <(printf '%s\n' "${sources[@]}" | sort -u |
    grep -F -f <(python3 -c 'import json,sys; [print(e["file"]) for e in json.load(open(sys.argv[1]))]' \
        "$build/compile_commands.json" | sed "s|^$PWD/||") -x || true)
[ ${#sources[@]} -eq 0 ] && exit 0
echo "clang-tidy: ${#sources[@]} file(s)"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy -quiet -p "$build" -j "$(nproc)" "${sources[@]/#/^$PWD/}" >"$log" 2>&1 || status=$?
# The findings, without the commands and counts around them.
grep -v -e '^clang-tidy-[0-9]* ' -e '^[0-9]* warnings\? generated' -e '^Suppressed ' \
    -e '^Use -header-filter' -e '^Running clang-tidy' "$log" || true
exit "$status"
