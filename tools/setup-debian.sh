#!/usr/bin/env bash
# Installs everything Zarvo needs to build and test on Debian 12, from Debian's packages only.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config ccache git
  juce-modules-source sfftw-dev zlib1g-dev libpng-dev libexpat1-dev libfftw3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth fonts-liberation patch universal-ctags
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  # No recommends: they would pull in plug-in SDK headers that this project does not use.
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
