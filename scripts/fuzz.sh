#!/usr/bin/env bash
# Builds the libFuzzer targets in the sanitizer build (clang, AddressSanitizer
# and UndefinedBehaviorSanitizer; see scripts/env.sh) and fuzzes one reader or
# all of them.
#
#   scripts/fuzz.sh [--parallel N] <target>[,<target>...]|all|list [seconds]
#
# <target> is a driver name (device_frame, sound_bank, ...; `list` prints
# them), seconds is each target's time (default 300); --parallel runs that
# many targets side by side (one core each). A run starts from the
# target's seeds (valid files made by the project's writers), its earlier
# corpus and its past findings (tests/fixtures/fuzz/<target>/). It keeps its
# corpus in build-sanitize/fuzz/corpus/<target>/ and writes what it finds to
# build-sanitize/fuzz/findings/<target>/; a finding fails the run.
set -euo pipefail
source "$(dirname "$0")/env.sh"

parallel=1
if [ "${1:-}" = "--parallel" ]; then
    parallel="$2"
    shift 2
fi
what="${1:?usage: scripts/fuzz.sh [--parallel N] <target>[,<target>...]|all|list [seconds]}"
seconds="${2:-300}"
build="$sanitize_build"

bash "$root/scripts/setup-deps.sh"
configure_sanitize_build >/dev/null
cmake --build "$build" -j "$jobs" --target hv_fuzz_targets

# The one fuzz program runs the driver its name gives: a link fuzz_<driver> each.
mapfile -t targets < <("$build/hv_fuzz" --list)
for target in "${targets[@]}"; do
    ln -sfn hv_fuzz "$build/fuzz_$target"
done
if [ "$what" = "list" ]; then
    printf '%s\n' "${targets[@]}"
    exit 0
fi
[ "$what" = "all" ] || IFS=, read -r -a targets <<<"$what"

# A smaller quarantine than the default 256 MB: a run frees a few MB, so a
# use after free is still caught, and the targets run two to three times faster.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:quarantine_size_mb=64"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
work="$build/fuzz"
mkdir -p "$work"

# One target for `seconds`; its log is $work/<target>.log, its result
# $work/<target>.result.
fuzz_one() {
    local target="$1"
    local binary="$build/fuzz_$target"
    local seeds="$work/seeds/$target" corpus="$work/corpus/$target"
    local findings="$work/findings/$target" past="$root/tests/fixtures/fuzz/$target"
    rm -rf "$seeds" "$work/$target.result"
    mkdir -p "$corpus" "$findings"
    "$binary" --write-seeds="$seeds" >/dev/null
    local folders=("$corpus" "$seeds")
    [ -d "$past" ] && folders+=("$past")
    # New inputs go to the first folder; the others are only read. The
    # readers' own output (stdout) is closed; findings are reported on stderr.
    if (cd "$work" && "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -max_len=65536 -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$findings/" \
            "${folders[@]}" >"$work/$target.log" 2>&1); then
        echo ok >"$work/$target.result"
    else
        echo failed >"$work/$target.result"
    fi
}

for target in "${targets[@]}"; do
    [ -x "$build/fuzz_$target" ] || { echo "no fuzz target $target" >&2; exit 2; }
done
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
        wait -n || true
    done
    echo "=== fuzz_$target: ${seconds}s"
    fuzz_one "$target" &
done
wait

failed=()
for target in "${targets[@]}"; do
    runs="$(grep -E "^stat::number_of_executed_units" "$work/$target.log" | awk '{print $2}' || true)"
    printf '%-18s %s, %s executions\n' "$target" "$(cat "$work/$target.result" 2>/dev/null || echo failed)" "${runs:-?}"
    if [ "$(cat "$work/$target.result" 2>/dev/null)" != ok ]; then
        failed+=("$target")
        tail -n 60 "$work/$target.log" >&2
    fi
done
echo "fuzz: $(( ${#targets[@]} - ${#failed[@]} )) passed, ${#failed[@]} failed"
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing found problems in: ${failed[*]} (inputs in $work/findings/)" >&2
    exit 1
fi
