# Sourced by the build scripts: shared ccache settings so that a second clone
# or build folder reuses the compiled JUCE modules, and the sanitizer build
# that the tests and the fuzzing share.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The pch_ and include_file_ entries let ccache cache the files compiled with
# a precompiled header made just before them.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
jobs="$(nproc 2>/dev/null || echo 2)"

# clang, AddressSanitizer and UndefinedBehaviorSanitizer: all the code, both
# test programs, the benchmarks (built, not timed) and the libFuzzer targets.
sanitize_build="$root/build-sanitize"
configure_sanitize_build() {
    CC=clang CXX=clang++ cmake -S "$root" -B "$sanitize_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DHV_SANITIZE=ON -DHV_FUZZ=ON "$@"
}
