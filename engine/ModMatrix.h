#pragma once

#include "core/ModSourceNames.h"

#include <array>
#include <cstddef>

namespace zarvo
{

class ParameterManager;

/** The modulation sources' shared values and which of them are in use.

    Every voice writes its source values here just before it reads its own parameters, so
    the array always holds the values of the voice updated last (and, between updates, those
    of the last voice that ran). The in-use flags, rebuilt once per sub-block, switch the
    voices' optional modulators: a modulator nobody listens to does not run.

    Audio thread only: update, the values and the flags are written and read there. */
class ModMatrix
{
public:
    static constexpr int numSources = ModSource::count;

    explicit ModMatrix (ParameterManager& parameters);

    /** Once per sub-block, before any voice updates: no source is in use while "ModMtx
        Power" is off; otherwise the amp envelope always is, and Env 1 and Env 2 both are as
        soon as either filter's envelope knob is off its centre. */
    void update() noexcept;

    /** False for an index outside the sources. */
    bool isSourceInUse (int source) const noexcept
    {
        return isSource (source) && inUse[(std::size_t) source];
    }

    /** 0 for an index outside the sources. */
    float getValue (int source) const noexcept
    {
        return isSource (source) ? values[(std::size_t) source] : 0.0f;
    }

    /** Ignored for an index outside the sources. */
    void setValue (int source, float value) noexcept
    {
        if (isSource (source))
            values[(std::size_t) source] = value;
    }

    /** The value an amount control scales by: 1 for "none", the source's value for a source,
        0 for anything else. */
    float getControlValue (int control) const noexcept
    {
        if (control == ModSource::none)
            return 1.0f;
        return control > 0 && control < numSources ? values[(std::size_t) control] : 0.0f;
    }

private:
    static bool isSource (int source) noexcept { return source >= 0 && source < numSources; }

    ParameterManager& parameters;
    std::array<float, numSources> values {};
    std::array<bool, numSources> inUse {};
};

} // namespace zarvo
