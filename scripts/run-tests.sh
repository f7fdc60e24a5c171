#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test: the main
# build (window tests under a virtual X server), then the headless libraries
# again under AddressSanitizer and UndefinedBehaviorSanitizer, the lock-free
# threads under ThreadSanitizer, and last a short fuzzing run of every reader
# of outside input. Each stage's time is printed at the end.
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

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build "$root/build" -j "$jobs"
stage_done "build"
# Each test program runs in a few shards, each one process (see
# scripts/test-shard.sh): a failure names its test.
(cd "$root/build" && xvfb-run -a -s "-screen 0 1600x1000x24" \
    ctest --output-on-failure -j "$jobs" --timeout 600)
stage_done "tests"

cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DHV_HEADLESS_ONLY=ON -DHV_SANITIZE=ON -DHV_BENCHMARKS=OFF
cmake --build "$root/build-asan" -j "$jobs"
stage_done "sanitizer build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$root/build-asan" && ctest --output-on-failure -j "$jobs" --timeout 1200)
stage_done "sanitizer tests"

# The threads that share state without locks (the preview's render thread,
# its audio callback and ring; the release jobs beside the message loop)
# under ThreadSanitizer.
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DHV_HEADLESS_ONLY=ON -DHV_TSAN=ON -DHV_BENCHMARKS=OFF
cmake --build "$root/build-tsan" -j "$jobs" --target hv_core_tests
(cd "$root/build-tsan" && TSAN_OPTIONS=halt_on_error=1 timeout 600 ./hv_core_tests --gtest_brief=1 \
    --gtest_filter='PreviewThread*:PreviewEngine*:AudioRing*:AudioOutput*:RenderBudget*:*ReleaseJobOnAWorker*:TargetNotifications*')
stage_done "thread sanitizer"

# Each reader for a few seconds, one per core, starting from its seeds and past findings.
bash "$root/scripts/fuzz.sh" --parallel "$jobs" all "${HV_FUZZ_SECONDS:-10}"
stage_done "fuzzing"
