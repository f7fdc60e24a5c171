#!/usr/bin/env bash
# Installs the dependencies, builds Halvane optimised and starts it. (The Debug
# build in build/ is for development: JUCE's debug code and the preview's
# kernels unoptimised are not what a musician should play through.)
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$root/build-editor" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHV_BENCHMARKS=OFF
cmake --build "$root/build-editor" --target Halvane -j "$jobs"
exec "$root/build-editor/Halvane_artefacts/RelWithDebInfo/Halvane" "$@"
