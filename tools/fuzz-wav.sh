#!/usr/bin/env bash
# Fuzzes the WAV reader with libFuzzer (clang), AddressSanitizer and UndefinedBehaviorSanitizer.
#   tools/fuzz-wav.sh [seconds]     default 60; the corpus is kept in build-fuzz/wav-corpus
# The reader needs only the C++ library, so it is compiled straight from its sources. The test
# suite runs the same entry point over fixed mutations without clang (wav_reader_fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
if ! command -v clang++ >/dev/null; then
  echo "clang++ is needed for libFuzzer: apt-get install clang" >&2
  exit 1
fi
out=build-fuzz
mkdir -p "$out/wav-corpus" "$out/wav-seeds"
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I. -Itests tests/fuzz/WavReaderFuzzTarget.cpp core/WavReader.cpp -o "$out/wav-fuzzer"
# The seed files come from the deterministic driver's own list of valid files.
clang++ -std=c++17 -O1 -I. -Itests tests/fuzz/WavReaderFuzzDriver.cpp tests/fuzz/WavReaderFuzzTarget.cpp \
  core/WavReader.cpp -o "$out/wav-fuzz-driver"
"$out/wav-fuzz-driver" --write-seeds "$out/wav-seeds"
"$out/wav-fuzzer" -max_total_time="$seconds" -max_len=4096 "$out/wav-corpus" "$out/wav-seeds"
