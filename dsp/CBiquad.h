#pragma once

#include <cmath>

namespace zarvo
{

/** Response types of CBiquad::setup. */
enum BiquadType
{
    kBiquadPeak = 0,
    kBiquadLowShelf = 1,
    kBiquadHighPass = 2,
    kBiquadHighShelf = 3,
    kBiquadLowPass = 4,
    kBiquadNotch = 5
};

/** A stereo cascade of identical second-order (or first-order) sections with one
    coefficient designer for six classic responses. Owners design it whenever their
    parameters change (often once per sub-block) and run it per sample in place.

    q is the bandwidth in octaves for the peak, a slope for the shelves and the notch, and a
    resonance amount for the high- and low-pass (0 gives Q 0.5). The high- and low-pass take
    an order: 0 is a first-order section, 1, 2 and 3 cascade 1, 2 and 4 second-order sections.

    Designs are kept stable: the order is limited to 0..3, the frequency to 1 Hz .. 0.49 of
    the sample rate (0.45 for the second-order high- and low-pass), the resonance amount to 0..1, the other q values to where the design
    keeps its poles inside the unit circle (for the peak, also its bandwidth term, which grows
    without bound once the band reaches past half the rate: above 0.3 of the rate a peak keeps
    the width its prototype has there instead of spreading over the band), and the gain to
    +-96 dB. A design with an unusable rate (not finite or not above 0), or a frequency, q
    or gain that is not finite, is ignored (the previous one stays). */
class CBiquad
{
public:
    static constexpr int maxSections = 4;
    static constexpr int maxOrder = 3;

    CBiquad() noexcept;

    /** A different type than the last design clears every section first; the same type
        keeps the states, so re-designing every sub-block does not click. */
    void setup (int type, int order, float frequency, float q, float gainDb, float sampleRate) noexcept;

    void process (float& left, float& right) noexcept;

    /** A block of two separate channel buffers in place: the same as process for each
        sample pair in turn (section by section, with the states held in registers). */
    void process (float* left, float* right, int numSamples) noexcept;

    /** numFrames stereo frames interleaved (left, right, left, ...) in place: the same
        sums as process, with both channels in one vector register. */
    void processInterleaved (float* frames, int numFrames) noexcept;

    /** first, then second, over numFrames interleaved frames in place: the same samples as
        first.processInterleaved followed by second.processInterleaved. Two single-section
        filters run side by side in one register, the second a frame behind the first, so
        their recursions wait on each other's latency only once. */
    static void processInterleavedPair (CBiquad& first, CBiquad& second, float* frames, int numFrames) noexcept;

    /** Clears the states of every section, keeping the design. */
    void reset() noexcept;
    /** Whether the state of every section in use is exactly zero: silence in gives
        silence out. */
    bool isSilent() const noexcept
    {
        bool silent = true;
        for (int s = 0; s < getNumSections(); ++s)
            for (float v : state[s])
                silent &= v == 0.0f;
        return silent;
    }

    /** Sets every state of the sections in use to exactly zero when all of them lie below
        limit in size: a tail that has decayed that far ends instead of circling for ever
        just above the denormal range. */
    void flushBelow (float limit) noexcept
    {
        for (int s = 0; s < getNumSections(); ++s)
            for (float v : state[s])
                if (! (std::fabs (v) < limit))
                    return;
        for (int s = 0; s < getNumSections(); ++s)
            for (float& v : state[s])
                v = 0.0f;
    }

    int getType() const noexcept { return type; }
    int getOrder() const noexcept { return order; }
    int getNumSections() const noexcept { return order < 1 ? 1 : 1 << (order - 1); }

    struct Coefficients { float b0, b1, b2, a1, a2, invA0; };
    Coefficients getCoefficients() const noexcept { return { b0, b1, b2, a1, a2, invA0 }; }

    /** The states of section s (0 .. getNumSections() - 1): left x1, x2, y1, y2, then right,
        for an owner that runs the sections' recursions itself (with getCoefficients, in the
        order process takes the sums). */
    float* getSectionState (int s) noexcept { return state[s]; }

private:
    // Per section: left x1, x2, y1, y2, then right x1, x2, y1, y2.
    float state[maxSections][8] {};
    int order = 0;
    int type = -1;
    float a1 = 0.0f, a2 = 0.0f, invA0 = 1.0f;
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f;
};

} // namespace zarvo
