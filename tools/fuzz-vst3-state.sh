#!/usr/bin/env bash
# Fuzzes the VST3 state's private-data tail readers (the split the patched wrapper makes and
# its bounded tree reader, platform/vst3/JucePrivateStateTail.h) with libFuzzer (clang),
# AddressSanitizer and UndefinedBehaviorSanitizer.
#   tools/fuzz-vst3-state.sh [seconds]     default 60; the corpus is kept in build-fuzz/vst3-state-corpus
# The readers need only the C++ library, so they are compiled straight from their header. The
# test suite runs the same entry point over fixed mutations without clang (vst3_state_fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
if ! command -v clang++ >/dev/null; then
  echo "clang++ is needed for libFuzzer: apt-get install clang" >&2
  exit 1
fi
out=build-fuzz
mkdir -p "$out/vst3-state-corpus" "$out/vst3-state-seeds"
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I. tests/fuzz/Vst3StateFuzzTarget.cpp -o "$out/vst3-state-fuzzer"
# The seed states come from the deterministic driver's own list.
clang++ -std=c++17 -O1 -I. tests/fuzz/Vst3StateFuzzDriver.cpp tests/fuzz/Vst3StateFuzzTarget.cpp \
  -o "$out/vst3-state-fuzz-driver"
"$out/vst3-state-fuzz-driver" --write-seeds "$out/vst3-state-seeds"
"$out/vst3-state-fuzzer" -max_total_time="$seconds" -max_len=4096 "$out/vst3-state-corpus" "$out/vst3-state-seeds"
