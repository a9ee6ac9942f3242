#include "controls/HarmonicFilterView.h"

#include "dsp/LookupTables.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

HarmonicFilterView::HarmonicFilterView (const float* r, int count)
    : response (r), responseCount (r != nullptr ? std::max (0, count) : 0)
{
    setBounds (920, 509, 250, 60);
}

void HarmonicFilterView::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if (responseCount < 2 || w <= 0)
        return;

    g.fillAll (juce::Colours::transparentBlack);
    g.setColour (curveColour().withAlpha ((juce::uint8) 200));

    // Group e covers the bins up to the power curve at e / w. Its bar fills the columns not
    // drawn yet before it, so the flat start of the axis, where groups add no bin, shows the
    // next group that does.
    const int lastBin = responseCount - 1;
    int previousEnd = 0;
    int drawnUpTo = 0;
    for (int e = 0; e < (w / groupWidth) * groupWidth; e += groupWidth)
    {
        const int end = std::clamp ((int) (kPowerCurve ((float) e / (float) w) * (float) lastBin), 0, lastBin - 1);
        if (end == previousEnd)
            continue;

        float peak = 0.0f;
        for (int i = previousEnd + 1; i <= end; ++i)
            if (std::isfinite (response[i]))
                peak = std::max (peak, std::min (response[i], 1.0f));
        previousEnd = end;

        const int top = h - (int) ((float) h * kLogCurve (peak));
        for (; drawnUpTo < e; ++drawnUpTo)
            g.fillRect (drawnUpTo, top, 1, h - top);
    }
}

} // namespace zarvo
