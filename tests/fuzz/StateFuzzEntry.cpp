// libFuzzer's entry point for one of the state fuzz targets, chosen when it is compiled
// (ZARVO_STATE_FUZZ_TARGET names the function; see tools/fuzz-state.sh).

#include "StateFuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    return zarvo::fuzz::ZARVO_STATE_FUZZ_TARGET (data, size);
}
