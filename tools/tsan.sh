#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer (in build-tsan) and runs those that share the
# plug-in's state between threads: a host thread loading states while the message thread
# delivers notifications to the open window and another thread asks for the program name,
# the window reading parameters whose glides the audio thread steps (with every kept read
# checked), the noise sample and the tables rewritten under sounding notes, and a host
# automating hundreds of parameters from the audio thread while the message thread moves others.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${ZARVO_JOBS:-$(nproc)}
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/zarvo-ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVO_TSAN=ON -DZARVO_BUILD_BENCHMARKS=OFF
cmake --build build-tsan --parallel "$jobs" --target zarvo_core_tests zarvo_plugin_tests

# halt_on_error: any report fails the run. The suppressions cover JUCE's own message-queue
# internals only (see the file). setarch -R runs without address randomisation, whose wide
# ranges on newer kernels the sanitizer's fixed memory layout cannot map.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(pwd)/tools/tsan.supp"
export ZARVO_TEST=1
setarch "$(uname -m)" -R build-tsan/tests/zarvo_core_tests --gtest_color=no --gtest_filter='SequencedBytes.*:ParameterThreads.*'
setarch "$(uname -m)" -R build-tsan/tests/zarvo_plugin_tests --gtest_color=no \
  --gtest_filter='ThreadedState.*:LoadedFilterLink.*:EngineTest.PanicRequestedFromAnotherThread*:ModulationTest.TheEditorReads*:HostAutomationGlide.*:EngineVoicesTest.ADenseStream*:NoiseSampleSwap.*:ManyParameterAutomation.EveryKeptRead*'
