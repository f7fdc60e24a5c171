#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test. One clang
# build with AddressSanitizer and UndefinedBehaviorSanitizer holds all the
# code: both test programs run there (the window tests under a virtual X
# server), and its libFuzzer targets fuzz every reader of outside input for a
# few seconds at the end. A small ThreadSanitizer build runs the tests of the
# threads that share state without locks and links every object of the
# headless libraries against a JUCE without GUI modules. Each stage's time is
# printed at the end.
set -euo pipefail
source "$(dirname "$0")/env.sh"

stages=()
stage_start=$SECONDS
stage_done() {
    stages+=("$(printf '%-28s %5d s' "$1" $((SECONDS - stage_start)))")
    stage_start=$SECONDS
}
report() {
    echo "=== stage times (${jobs} jobs)"
    printf '%s\n' "${stages[@]}"
}
trap report EXIT

bash "$root/scripts/setup-deps.sh"
stage_done "dependencies"

configure_sanitize_build
cmake --build "$sanitize_build" -j "$jobs"
stage_done "build"
# Each test program runs in a few shards, each one process (see
# scripts/test-shard.sh): a failure names its test.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$sanitize_build" && xvfb-run -a -s "-screen 0 1600x1000x24" \
    ctest --output-on-failure -j "$jobs" --timeout 600)
stage_done "tests"

cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHV_TSAN=ON -DHV_BENCHMARKS=OFF
cmake --build "$root/build-tsan" -j "$jobs"
(cd "$root/build-tsan" && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j "$jobs" --timeout 600)
stage_done "thread sanitizer"

# Each reader for a few seconds, one per core, starting from its seeds and past
# findings; the targets are built already.
bash "$root/scripts/fuzz.sh" --parallel "$jobs" all "${HV_FUZZ_SECONDS:-10}"
stage_done "fuzzing"
