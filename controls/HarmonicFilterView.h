#pragma once

#include "controls/DisplayView.h"

namespace zarvo
{

/** The harmonic filter's response curve, 250 x 60 pixels at (920, 509): bars from the
    bottom, the filter's bins on a logarithmic axis (6-column groups along the power curve)
    and the height along the log display curve.

    It reads the engine's response buffer in place (never a copy); null draws nothing. */
class HarmonicFilterView : public DisplayView
{
public:
    static constexpr int groupWidth = 6;

    /** response: count floats that outlive the view. */
    HarmonicFilterView (const float* response, int count);

    void paint (juce::Graphics& g) override;

private:
    const float* response;
    int responseCount;
};

} // namespace zarvo
