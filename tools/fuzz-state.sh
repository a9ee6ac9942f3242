#!/usr/bin/env bash
# Fuzzes one reader of outside state with libFuzzer (clang), AddressSanitizer and
# UndefinedBehaviorSanitizer:
#   tools/fuzz-state.sh TARGET [seconds]
# TARGET is host-chunk (the engine's setState, as a host hands over a chunk), preset-file
# (a preset or group preset: inflate, then parse), midimap-file or settings-file; seconds
# default to 60. The corpus is kept in build-fuzz-state/TARGET-corpus. These targets need the
# whole plug-in, so the first run builds it with clang (a few minutes). The test suite runs
# the same entry points over fixed mutations without clang (state_fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
targets="host-chunk preset-file midimap-file settings-file"
target=${1:-}
seconds=${2:-60}
if [[ " $targets " != *" $target "* ]]; then
  echo "usage: $0 TARGET [seconds], TARGET one of: $targets" >&2
  exit 2
fi
if ! command -v clang++ >/dev/null; then
  echo "clang++ is needed for libFuzzer: apt-get install clang" >&2
  exit 1
fi
out=build-fuzz-state
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/zarvo-ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DZARVO_SANITIZE=ON -DZARVO_LIBFUZZER=ON -DZARVO_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$out" --parallel "${ZARVO_FUZZ_JOBS:-$(nproc)}" --target "zarvo_fuzz_$target" zarvo_state_fuzz_driver
mkdir -p "$out/$target-corpus" "$out/$target-seeds"
# The seeds are what the plug-in itself writes, from the deterministic driver.
ASAN_OPTIONS=detect_leaks=0 "$out/tests/fuzz/zarvo_state_fuzz_driver" --write-seeds "$target" "$out/$target-seeds"
# Inputs may run a quarter beyond the largest seed (and to 64 KiB at least): a host chunk with
# every block runs to over 200 KB, and an input cut shorter never reaches its last blocks.
largest=$(find "$out/$target-seeds" -type f -printf '%s\n' | sort -n | tail -n 1)
max_len=$(( ${largest:-0} + ${largest:-0} / 4 ))
max_len=$(( max_len > 65536 ? max_len : 65536 ))
# Leaks are not checked: JUCE keeps process-wide objects (fonts, the string pool) alive to the end.
ASAN_OPTIONS=detect_leaks=0 "$out/tests/fuzz/zarvo_fuzz_$target" -max_total_time="$seconds" -max_len="$max_len" \
  -timeout=10 -rss_limit_mb=4096 "$out/$target-corpus" "$out/$target-seeds"
