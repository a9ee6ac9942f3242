#pragma once

#include <cstdint>

namespace zarvo
{

/** The modulation sources by the value of the source and amount-control parameters: the index
    into the matrix's value array. Each is named after its menu text; the three fade-in
    sources carry what the voice writes under those names (vibratoEnv holds LFO 1's fade-in,
    lfo1Env LFO 2's and lfo2Env the vibrato's), which is what saved sounds expect. */
namespace ModSource
{
enum Index : int32_t
{
    none,           // as an amount control: the constant 1
    ampEnv,
    env1,
    env2,
    lfo1,
    lfo2,
    vibrato,
    mseg1,
    mseg2,
    vibratoEnv,
    lfo1Env,
    lfo2Env,
    modWheel,
    pitchWheel,
    aftertouch,
    sustain,
    breath,
    expression,
    keyFollow,
    velocity,
    gate,
    random,

    count
};
} // namespace ModSource

/** The modulation sources' menu texts in value order (0 none to 21 Random), with "|" marking
    a separator that takes no value: the "Amount Ctrl" lists and the matrix's source lists. */
inline constexpr const char* kModSourceNames[] = {
    "---", "|",
    "Amp Env", "Env 1", "Env 2", "|",
    "LFO 1", "LFO 2", "Vibrato", "|",
    "MSEG 1", "MSEG 2", "|",
    "Vibrato Env", "LFO1 Env", "LFO2 Env", "|",
    "ModWheel", "PitchWheel", "Aftertouch", "Sustain", "Breath", "Expression", "|",
    "KeyFollow", "Velocity", "Gate", "Random"
};

} // namespace zarvo
