#!/usr/bin/env bash
# Installs the dependencies, builds Halvane and starts it.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build "$root/build" --target Halvane -j "$jobs"
exec "$root/build/Halvane_artefacts/Debug/Halvane" "$@"
