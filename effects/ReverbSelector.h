#pragma once

#include "effects/CReverb.h"
#include "effects/IEffect.h"
#include "effects/ReverbSlotSettings.h"
#include "effects/SpringReverb.h"

namespace zarvo
{

/** The reverb slot of the rack: holds the "Plate" (SpringReverb) and "Space" (CReverb)
    reverbs and runs the one the mode selects. Switching the mode resets neither, so the
    other reverb keeps its frozen tail and resumes it when selected again.

    The rack writes the settings once per sub-block; parametersUpdated hands them to both
    reverbs. Audio thread only, apart from setSampleRate while playback is prepared. */
class ReverbSelector : public IEffect, public ReverbSlotSettings
{
public:
    ReverbSelector();

    // Written by the rack, with the settings both reverbs take.
    bool mode = false;      ///< false "Plate", true "Space"

    void setSampleRate (float rate) override;
    void reset() noexcept override;
    void parametersUpdated (int numSamples) noexcept override;
    void processSample (float*, float*) noexcept override {}
    void process (float* left, float* right, int numSamples) noexcept override;
    /** As the selected reverb is. */
    bool isQuiet (int numSamples) const noexcept override;
    void skipQuiet (int numSamples) noexcept override;

    CReverb& getSpace() noexcept { return space; }
    SpringReverb& getPlate() noexcept { return plate; }

private:
    CReverb space;
    SpringReverb plate;
};

} // namespace zarvo
