#!/usr/bin/env bash
# Runs one shard of a test program, as ctest does for every shard:
#
#   scripts/test-shard.sh <program> <shard index> <shard count> [gtest arguments]
#
# The shard's tests run in one process (Google Test's own sharding). A passing
# shard prints one line; a failing one names its failed tests and shows their
# output, or, when the program crashed or hung, the test that was running.
set -uo pipefail
program="$1" index="$2" count="$3"
shift 3
# Below ctest's own limit, so that a hang is reported here, with its test's name.
limit="${HV_SHARD_TIMEOUT:-540}"
name="$(basename "$program") shard $((index + 1))/$count"

log="$(mktemp "${TMPDIR:-/tmp}/hv-shard-XXXXXX")"
xserver=""
trap 'rm -f "$log"; [ -n "$xserver" ] && kill "$xserver" 2>/dev/null' EXIT

# Window shards running side by side on one display take the keyboard focus from
# each other, so each gets an X server of its own (the server picks a free
# display itself, so parallel starts never collide). Without Xvfb the shard
# keeps the display it was given.
if [ "${HV_SHARD_DISPLAY:-}" = own ] && command -v Xvfb >/dev/null 2>&1; then
    fifo_dir="$(mktemp -d "${TMPDIR:-/tmp}/hv-x-XXXXXX")"
    mkfifo "$fifo_dir/display"
    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$fifo_dir/display" >/dev/null 2>&1 &
    xserver=$!
    number=""
    read -r -t 60 number <"$fifo_dir/display" || true
    rm -rf "$fifo_dir"
    if [ -n "$number" ]; then
        export DISPLAY=":$number"
    else
        echo "$name: no X server of its own could start; using DISPLAY=${DISPLAY:-}" >&2
    fi
fi
GTEST_SHARD_INDEX="$index" GTEST_TOTAL_SHARDS="$count" \
    timeout --kill-after=10 "$limit" "$program" --gtest_color=no "$@" >"$log" 2>&1
status=$?

ran="$(grep -E '^\[==========\] [0-9]+ tests? from .* ran\.' "$log" | tail -1)"
if [ "$status" -eq 0 ]; then
    echo "$name: ${ran#\[==========\] }"
    exit 0
fi

# A test's own end line: "[  FAILED  ] Suite.Name (12 ms)", or with its parameter.
mapfile -t failed < <(sed -n -E 's/^\[  FAILED  \] ([^ ,]+)(, where .*)? \([0-9]+ ms\)$/\1/p' "$log" | sort -u)
# The last test started, when no end line followed it: the program died or hung
# in it. End lines are matched anywhere in a line, as a test's own output
# without a final line feed puts them mid-line.
running="$(awk '
    /^\[ RUN      \] / { last = substr($0, 14); ended = 0; next }
    /\[       OK \] |\[  FAILED  \] |\[  SKIPPED \] / { ended = 1 }
    END { if (last != "" && ! ended) print last }' "$log")"

if [ ${#failed[@]} -gt 0 ]; then
    echo "$name: ${#failed[@]} test(s) failed: ${failed[*]}"
    for test in "${failed[@]}"; do
        echo "----- $test"
        awk -v t="$test" '
            $0 == "[ RUN      ] " t { on = 1 }
            on { print }
            on && index($0, "[  FAILED  ] " t) == 1 { exit }' "$log"
    done
fi
if [ -n "$running" ]; then
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        echo "$name: hung in $running (stopped after ${limit}s)"
    else
        echo "$name: ended (status $status) while running $running"
    fi
    awk -v t="$running" '$0 == "[ RUN      ] " t { on = 1 } on { print }' "$log" | tail -200
elif [ ${#failed[@]} -eq 0 ]; then
    # Every test passed, but the program failed: an assertion or a leak at exit.
    echo "$name: the program failed (status $status) after its tests"
    tail -60 "$log"
fi
exit 1
