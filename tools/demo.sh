#!/usr/bin/env bash
# From a fresh Debian 12 machine to a rendered sound: installs what is needed, builds the
# plug-in (Release), installs the VST3 bundle into ~/.vst3 and renders a short chord
# sequence through it to out/zarvo-demo.wav.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

./tools/setup-debian.sh

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/zarvo-ccache}"
# Paths relative to the checkout, so every clone and work tree shares one compiler cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$(nproc)" --target Zarvo_VST3 zarvo-render zarvo-matrix-preset

bundle="$root/build/Zarvo_artefacts/Release/VST3/Zarvo.vst3"
render="$root/build/tools/render/zarvo-render_artefacts/Release/zarvo-render"
[ -d "$bundle" ] || { echo "demo: the build made no bundle at $bundle" >&2; exit 1; }

# Install for the current user: a VST3 host on Linux looks in ~/.vst3. The old bundle is
# replaced whole, so no file of an earlier build stays behind.
mkdir -p "$HOME/.vst3"
staging=$(mktemp -d "$HOME/.vst3/.Zarvo.vst3.XXXXXX")
cp -R "$bundle" "$staging/"
rm -rf "$HOME/.vst3/Zarvo.vst3"
mv "$staging/Zarvo.vst3" "$HOME/.vst3/Zarvo.vst3"
rmdir "$staging"
echo "installed: $HOME/.vst3/Zarvo.vst3"

# Four chords of one second each (C major, A minor, F major, G major), rendered through the
# installed bundle, as a DAW would load it.
mkdir -p out
chords="48@0:1,60@0:1,64@0:1,67@0:1"
chords+=",45@1:1,57@1:1,60@1:1,64@1:1"
chords+=",41@2:1,57@2:1,60@2:1,65@2:1"
chords+=",43@3:1.5,55@3:1.5,59@3:1.5,62@3:1.5"
# "Max Voices" 16 (normalised 1), so each chord's release is not cut by the next chord.
"$render" --plugin "$HOME/.vst3/Zarvo.vst3" --notes "$chords" --param "Max Voices=1" --tail 1 --out out/zarvo-demo.wav

# One line in mono with glide ("Poly Mode" 0.5 is Mono): the held A comes back after each key.
"$render" --plugin "$HOME/.vst3/Zarvo.vst3" --notes "57@0:2,64@0.5:0.5,60@1:0.5,67@1.5:0.5" \
    --param "Poly Mode=0.5" --param "Glide=0.3" --out out/zarvo-mono.wav
# A held fifth under a melody through distortion, lo-fi and the glitch at 1/8 steps: step 3
# plays its first quarter four times, step 7 its first half twice, steps 2 and 6 are gated.
# "Glitch Sync" Env restarts the steps only after silence, not at every new key.
"$render" --plugin "$HOME/.vst3/Zarvo.vst3" \
    --notes "48@0:4,55@0:4,60@0:0.5,64@0.5:0.5,67@1:0.5,72@1.5:0.5,67@2:0.5,64@2.5:0.5,60@3:1" \
    --param "Max Voices=1" --param "Distortion Power=1" --param "Distortion Drive=0.6" \
    --param "LoFi Power=1" --param "Glitch Power=1" --param "Glitch Sync=1" --param "Glitch Mix=1" \
    --param "Glitch RPT 03=0.6" --param "Glitch RPT 07=1" --param "Glitch GT 02=0.5" --param "Glitch GT 06=0.25" \
    --tail 0.5 --out out/zarvo-fx.wav
# Short notes through chorus, delay (1/4 and 3/8 echoes at 120 bpm) and reverb: the echoes and
# the reverb ring on for seconds after the last note. "FX Power=0" renders the dry sound.
echoes=(--notes "60@0:0.25,64@0.5:0.25,67@1:0.25,72@1.5:0.5" --param "Max Voices=1"
    --param "Chorus Power=1" --param "Chorus Mix=0.6"
    --param "Delay Power=1" --param "Delay Mix=0.4" --param "Delay Feedback=0.5"
    --param "Reverb Power=1" --param "Reverb Mix=0.4" --param "Reverb Size=0.8" --tail 3)
"$render" --plugin "$HOME/.vst3/Zarvo.vst3" "${echoes[@]}" --out out/zarvo-echoes.wav
"$render" --plugin "$HOME/.vst3/Zarvo.vst3" "${echoes[@]}" --param "FX Power=0" --out out/zarvo-echoes-dry.wav
# A preset whose matrix aims LFO 1 at the first oscillator's pitch: the held A wobbles about
# three semitones each way, once a second.
"$root/build/tools/matrix-preset/zarvo-matrix-preset" --out out/zarvo-wobble.zarvo
"$render" --plugin "$HOME/.vst3/Zarvo.vst3" --preset out/zarvo-wobble.zarvo --notes "57@0:3" --out out/zarvo-wobble.wav
echo
echo "demo written to $root/out/zarvo-demo.wav, $root/out/zarvo-mono.wav, $root/out/zarvo-fx.wav,"
echo "$root/out/zarvo-echoes.wav and (the same notes dry) $root/out/zarvo-echoes-dry.wav,"
echo "and $root/out/zarvo-wobble.wav"
