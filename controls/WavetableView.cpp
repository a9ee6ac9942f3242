/*
 * Draws the samples a WavetableView points at, one pixel column at a time: each column takes the
 * largest-magnitude sample it covers, maps it from -1..+1 onto the height, and the resulting line
 * is stroked, then closed and filled.
 */
#include "controls/WavetableView.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

// A null pointer or a negative count both leave sampleCount at 0, so paint draws nothing.
WavetableView::WavetableView (int y, const float* s, int count)
    : samples (s), sampleCount (s != nullptr ? std::max (0, count) : 0)
{
    setBounds (196, y, width, height);
}

void WavetableView::paint (juce::Graphics& g)
{
    const int w = getWidth();
    if (sampleCount == 0 || w <= 0)
        return;

    // For the 60-pixel height the centre is 30: +1 maps to y 0 and -1 to y 60.
    const float centre = (float) (getHeight() - 2) / 2.0f + 1.0f;
    const double perColumn = (double) sampleCount / (double) w;
    // 2048 samples over 250 columns give perColumn 8.192 and span 9, so column 10 reads samples 81
    // to 90.
    const int span = (int) std::ceil (perColumn);

    juce::Path path;
    path.startNewSubPath (0.0f, centre);
    for (int x = 0; x < w; ++x)
    {
        // The columns overlap by a sample; the last one stops at the buffer's end.
        const int first = std::min ((int) std::floor (x * perColumn), sampleCount - 1);
        const int last = std::min (first + span, sampleCount - 1);
        float lo = 0.0f, hi = 0.0f;
        bool any = false;
        for (int i = first; i <= last; ++i)
        {
            const float v = std::isfinite (samples[i]) ? samples[i] : 0.0f;
            lo = any ? std::min (lo, v) : v;
            hi = any ? std::max (hi, v) : v;
            any = true;
        }
        // Ties go to hi; the chosen value is clamped to -1..+1.
        const float v = std::clamp (std::abs (lo) > std::abs (hi) ? lo : hi, -1.0f, 1.0f);
        path.lineTo ((float) x, centre - v * centre);
    }

    g.setColour (curveColour());
    g.strokePath (path, juce::PathStrokeType (1.0f));
    // Stroked before closing, so the segment back to the start at the centre is filled but not
    // drawn; the fill uses alpha 90 of 255.
    path.closeSubPath();
    g.setColour (curveColour().withAlpha ((juce::uint8) 90));
    g.fillPath (path);
}

} // namespace zarvo
