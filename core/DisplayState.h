#pragma once

#include <array>
#include <atomic>

namespace zarvo
{

/** The engine's display values and the window's view state: 43 floats shared between the
    audio thread (writers of the meters and positions) and the message thread. */
class DisplayState
{
public:
    static constexpr int numValues = 43;

    /** The compressor's gain reduction, written by the effect rack (0 while the effects
        are off). */
    static constexpr int compressorGainReduction = 31;

    float get (int index) const noexcept
    {
        return isValid (index) ? values[(size_t) index].load (std::memory_order_relaxed) : 0.0f;
    }

    void set (int index, float value) noexcept
    {
        if (isValid (index))
            values[(size_t) index].store (value, std::memory_order_relaxed);
    }

    // The window's view state: what it showed when it was last closed, restored when it opens
    // again (never saved with the sound).
    static constexpr int lfoTab = 32;                    // 0 LFO 1, 1 LFO 2, 2 Vibrato
    static constexpr int msegTab = 33;                   // 0 MSEG 1, 1 MSEG 2
    static constexpr int lowerPage = 34;                 // 0 Glitch, 1 Arp, 2 FX, 3 Matrix
    static constexpr int matrixPage = 35;                // 0..2
    static constexpr int firstEffectShown = 36;          // the effect kind leading the FX page
    static constexpr int msegLock = 37;                  // 0 or 1
    static constexpr int harmonicZoom = 38;              // the harmonic editor's zoom menu id
    static constexpr int harmonicScroll = 39;            // the harmonic editor's scroll step
    static constexpr int shownOscillator = 40;           // 0..2
    static constexpr int oscEditorVisible = 41;          // 1 or 0
    static constexpr int harmonicFilterEditorVisible = 42; // 1 or 0

private:
    static bool isValid (int index) noexcept { return index >= 0 && index < numValues; }

    std::array<std::atomic<float>, numValues> values {};
};

} // namespace zarvo
