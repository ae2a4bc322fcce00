#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each in turn for
# SECONDS (default 60), starting from its seed corpus in fuzz/corpus/<target>.
# Inputs that find something land in build-fuzz/findings/<target>/: fix the
# fault, then copy the input into fuzz/corpus/<target>/ so the test command
# replays it from then on. Exits 1 when anything was found.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
"$root/scripts/install-deps.sh" clang libclang-rt-14-dev
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DQUORVANE_FUZZ=ON \
    -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzzers

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for seeds in "$root"/fuzz/corpus/*/; do
        targets+=("$(basename "$seeds")")
    done
fi

found=0
for target in "${targets[@]}"; do
    work="$build/corpus/$target"       # what the fuzzer learns, kept between runs
    findings="$build/findings/$target" # crashes, hangs, leaks
    mkdir -p "$work" "$findings"
    echo "== $target: $seconds s"
    log="$build/fuzz-$target.log"
    # -timeout: an input that takes 10 s is a hang, and a finding.
    if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$findings/" \
        "$work" "$root/fuzz/corpus/$target" >"$log" 2>&1; then
        found=1
    fi
    grep -E "^stat::number_of_executed_units|^Done|ERROR|SUMMARY" "$log" || true
    if compgen -G "$findings/*" >/dev/null; then
        found=1
        echo "   findings: $(ls "$findings" | tr '\n' ' ')"
    fi
done
exit $found
