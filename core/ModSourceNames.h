#pragma once

namespace zarvo
{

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
