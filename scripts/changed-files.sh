#!/usr/bin/env bash
# Prints the C++ sources and headers changed against the main branch's merge
# base (the last commit's, on main itself), as the working tree has them:
# what the format check and clang-tidy look at, so old code is not
# reformatted in one go. Files only moved are left out.
set -euo pipefail
cd "$(dirname "$0")/.."
base=""
for branch in main origin/main; do
    if git rev-parse -q --verify "$branch^{commit}" >/dev/null; then
        base="$(git merge-base HEAD "$branch" || true)"
        break
    fi
done
if [ -z "$base" ] || [ "$base" = "$(git rev-parse HEAD)" ]; then
    # On main: what its last commit changed (a merge: the whole branch).
    base="$(git rev-parse -q --verify 'HEAD~1^{commit}' || true)"
fi
[ -n "$base" ] || exit 0 # a single commit: nothing to compare with
git diff --name-status -M "$base" -- '*.cpp' '*.h' |
    awk -F'\t' '$1 != "D" && $1 != "R100" { print $NF }' |
    while read -r file; do [ -f "$file" ] && echo "$file"; done
