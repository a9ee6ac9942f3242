#!/usr/bin/env bash
# Installs what is needed, builds Zarvo twice (a normal build of everything and one with
# AddressSanitizer and UndefinedBehaviorSanitizer of what the tests run) and runs the whole
# test suite in both.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup-debian.sh
jobs=$(nproc)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/zarvo-ccache}"
# Paths relative to the checkout, so every clone and work tree shares one compiler cache.
# (The build names the checkout's root in debug information relative to it too, and keeps
# the paths of the checkout off the test sources' compile lines: see CMakeLists.txt and
# tests/CMakeLists.txt.)
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"

# Builds the given targets in the given build folder and runs every test there.
run_suite () {
  local dir=$1 target=$2; shift 2
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" --parallel "$jobs" --target "$target"
  # Tests that open a real window run under a virtual display.
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$dir" --output-on-failure --parallel "$jobs"
}

run_suite build all -DCMAKE_BUILD_TYPE=Release
# The sanitizer pass builds only what the tests run (zarvo_test_suite).
ASAN_OPTIONS=detect_leaks=0:strict_string_checks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build-sanitize zarvo_test_suite \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVO_SANITIZE=ON -DZARVO_BUILD_BENCHMARKS=OFF
