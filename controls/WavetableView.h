#pragma once

#include "controls/DisplayView.h"

namespace zarvo
{

/** The single-cycle wave an oscillator plays at its morph position, 250 x 60 pixels at
    (196, y): a stroked line over a translucent fill, +1 at the top, -1 at the bottom. Each
    pixel column shows the sample of larger size among the samples it covers.

    It reads the engine's display waveform in place (never a copy); null draws nothing. */
class WavetableView : public DisplayView
{
public:
    static constexpr int width = 250;
    static constexpr int height = 60;

    /** samples: sampleCount floats that outlive the view. */
    WavetableView (int y, const float* samples, int sampleCount);

    void paint (juce::Graphics& g) override;

private:
    const float* samples;
    int sampleCount;
};

} // namespace zarvo
