#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test: the main
# build (window tests under a virtual X server), then the headless libraries
# again under AddressSanitizer and UndefinedBehaviorSanitizer, the lock-free
# threads under ThreadSanitizer, and last a short
# fuzzing run of every reader of outside input.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$root/scripts/setup-deps.sh"

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build "$root/build" -j "$jobs"
(cd "$root/build" && xvfb-run -a -s "-screen 0 1600x1000x24" \
    ctest --output-on-failure -j "$jobs" --timeout 300)

cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DHV_HEADLESS_ONLY=ON -DHV_SANITIZE=ON -DHV_BENCHMARKS=OFF
cmake --build "$root/build-asan" -j "$jobs"
# Each test program runs whole in one process: starting one process per test,
# as ctest does, costs more than the tests themselves under the sanitizers.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
sanitizer_failed=()
programs=("$root"/build-asan/hv_*_tests)
[ -x "${programs[0]}" ] || { echo "no test programs in build-asan" >&2; exit 1; }
for program in "${programs[@]}"; do
    echo "=== $(basename "$program") (sanitizers)"
    (cd "$root/build-asan" && timeout 1200 "$program" --gtest_brief=1) || sanitizer_failed+=("$(basename "$program")")
done
if [ ${#sanitizer_failed[@]} -gt 0 ]; then
    echo "sanitizer build: tests failed in ${sanitizer_failed[*]}" >&2
    exit 1
fi

# The threads that share state without locks (the preview's render thread,
# its audio callback and ring) under ThreadSanitizer.
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DHV_HEADLESS_ONLY=ON -DHV_TSAN=ON -DHV_BENCHMARKS=OFF
cmake --build "$root/build-tsan" -j "$jobs" --target hv_core_tests
(cd "$root/build-tsan" && TSAN_OPTIONS=halt_on_error=1 timeout 600 ./hv_core_tests --gtest_brief=1 \
    --gtest_filter='PreviewThread*:PreviewEngine*:AudioRing*:AudioOutput*:RenderBudget*')

# Each reader for a few seconds, two side by side, starting from its seeds and past findings.
bash "$root/scripts/fuzz.sh" --parallel 2 all "${HV_FUZZ_SECONDS:-10}"
