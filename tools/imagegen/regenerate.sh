#!/usr/bin/env bash
# Rebuilds the image generator and redraws every embedded image into resources/.
# With --preview, also writes mock-ups of the window into build-imagegen/preview/.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-imagegen -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARVO_BUILD_IMAGEGEN=ON \
  -DZARVO_BUILD_TESTS=OFF -DZARVO_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-imagegen --target ZarvoImageGen
generator=$(find build-imagegen -type f -name ZarvoImageGen -perm -u+x | head -n 1)
"$generator" resources
if [ "${1:-}" = "--preview" ]; then
  "$generator" --preview build-imagegen/preview resources
fi
