# Sourced by the build scripts: shared ccache settings so that a second clone
# or build folder reuses the compiled JUCE modules.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
jobs="$(nproc 2>/dev/null || echo 2)"
