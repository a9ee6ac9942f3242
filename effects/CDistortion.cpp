/*
 * Runs one insert effect over stereo blocks: each call turns the settings into ramp targets once,
 * then works through the block in pieces no longer than the dry buffers. Each piece keeps a dry
 * copy, trims the input, applies the mode's drive curve, runs the fuzz at twice the rate through
 * the oversampler, then the tone stage, the dry/wet mix, the post low-pass and the two-section
 * post high-pass. After every piece, non-finite filter states are cleared and tiny tails flushed
 * to zero. The post filters cache their coefficients per note and rebuild them only when the note
 * ramp moves or the tuning changes.
 */
#include "effects/CDistortion.h"

#include "dsp/DefaultSampleRate.h"
#include "dsp/LookupTables.h"
#include "dsp/MathConstants.h"
#include "dsp/PitchTable.h"
#include "dsp/SettledState.h"
#include "effects/WaveShapers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zarvo
{

namespace
{
constexpr float inputTrim = 0.125f;     // the tone stage's gain of 8 restores it
constexpr float lowestPostNote = 20.0f;
constexpr float highestPostNote = 135.0f;
// 115 notes from the lowest to the highest post note; the filter weights are fractions of it.
constexpr float postNoteRange = highestPostNote - lowestPostNote;
// Damping of the post filters' state-variable sections.
constexpr float postLowPassDamping = 1.224f;
constexpr float postHighPassDamping = 1.418f;
// The sections are stable for g = pi f / rate below 2; like the biquads, cutoffs stop at
// 0.49 of the rate (no change at 44.1 kHz and above, where the top note stays below it).
constexpr float highestCutoffPerRate = 0.49f;

/** x limited to lo..hi; a value that is not a number reads as lo. */
float limited (float x, float lo, float hi) noexcept
{
    return x > lo ? std::min (x, hi) : lo;
}

/** The damping k for a section of coefficient g, with the filter's damping constant. */
float sectionDamping (float g, float damping) noexcept
{
    // Worked at damping 1.224: g near 0 gives k near 1.224 (4 d / 4), g = 1 gives 3 * 1 * 1.224 /
    // (2 * 2.224) ≈ 0.83, and k falls to 0 as g nears 2. For g below 2 the denominator stays
    // positive.
    return (g + 2.0f) * (2.0f - g) * damping / (2.0f * (2.0f - g + damping * g));
}
} // namespace

CDistortion::CDistortion()
{
    // A default rate and buffers of the minimum block size let process run before setSampleRate or
    // setBlockSize is called.
    sampleRate = kDefaultSampleRate;
    for (auto& buffer : dry)
        buffer.assign ((size_t) blockCapacity, 0.0f);
}

void CDistortion::setBlockSize (int maxSamples)
{
    // The oversampler is sized to the same capacity, because processPiece never hands it more than
    // blockCapacity samples at once.
    blockCapacity = std::clamp (maxSamples, COversampler::minimumBlockSize, maximumBlockSize);
    oversampler.setMaxBlockSize (blockCapacity);
    for (auto& buffer : dry)
        buffer.assign ((size_t) blockCapacity, 0.0f);
}

void CDistortion::setSampleRate (float rate)
{
    // A rejected rate leaves every stage and the cached coefficients at the previous rate.
    if (! isUsableSampleRate (rate))
        return;

    IEffect::setSampleRate (rate);
    for (int c = 0; c < 2; ++c)
    {
        tube[c].setSampleRate (rate);
        softClip[c].setSampleRate (rate);
        hardClip[c].setSampleRate (rate);
    }
    toneStage.setSampleRate (rate);
    // Resetting restores the NaN note, so the next sample of each post filter rebuilds its
    // coefficients at the new rate.
    lowPassCoefficients = highPassCoefficients = {};
}

void CDistortion::reset() noexcept
{
    oversampler.reset();
    fuzzStage.reset();
    toneStage.reset();
    for (int c = 0; c < 2; ++c)
    {
        tube[c].reset();
        softClip[c].reset();
        hardClip[c].reset();
        postLowPassSection[c].reset();
        postHighPassSections[c][0].reset();
        postHighPassSections[c][1].reset();
    }
}

void CDistortion::process (float* left, float* right, int numSamples) noexcept
{
    // Off or empty: the samples pass untouched and no ramp moves.
    if (! on || numSamples <= 0)
        return;

    // Targets are set once for the whole call, so the ramps glide across every piece together
    // rather than restarting in each one.
    setTargets (numSamples);

    for (int done = 0; done < numSamples;)
    {
        // For example 20000 samples at a capacity of 8192 run as 8192, 8192 and 3616.
        const int n = std::min (blockCapacity, numSamples - done);
        processPiece (left + done, right + done, n);
        done += n;
    }

    forgetNonFiniteState();
    flushSettledStates();
}

CDistortion::Targets CDistortion::targets() const noexcept
{
    Targets t;
    // Out-of-range modes are limited: 7 runs as triangle, -1 as tube.
    t.mode = (DistortionMode) std::clamp (mode, 0, kNumDistortionModes - 1);

    const float d = limited (drive, 0.0f, 1.0f);
    const bool isTube = t.mode == DistortionMode::tube;
    // Tube spans 2^0.1 ≈ 1.07 up to 2^13.9 ≈ 15000 times; the other modes span 1 to 64. The output
    // gain goes from 1 to 2 for tube and from 1 to 4 otherwise.
    t.preGain = std::exp2 (isTube ? 0.1f + 13.8f * d : 6.0f * d);
    t.outputGain = isTube ? 1.0f + d : 1.0f + 3.0f * d;

    // At fuzz 1, z = 0.9, so the fuzz gain is 10^1.944 ≈ 88 and the wet share is 0.675; at fuzz 0
    // the gain is 1 and the wet share 0.
    const float z = 0.9f * std::sqrt (limited (fuzz, 0.0f, 1.0f));
    t.fuzzGain = std::pow (10.0f, 2.4f * z * z);
    t.fuzzWet = 0.75f * z;

    t.tone = limited (tone, 0.0f, 1.0f);
    t.mix = limited (mix, 0.0f, 1.0f);
    t.highNote = limited (postHighPass, lowestPostNote, highestPostNote);
    t.lowNote = limited (postLowPass, lowestPostNote, highestPostNote);
    return t;
}

void CDistortion::setTargets (int n) noexcept
{
    const Targets t = targets();
    currentMode = t.mode;
    preGainRamp.setTarget (t.preGain, n);
    outputGainRamp.setTarget (t.outputGain, n);

    // The fuzz runs at twice the rate, so its ramps take twice the steps.
    fuzzGainRamp.setTarget (t.fuzzGain, 2 * n);
    fuzzWetRamp.setTarget (t.fuzzWet, 2 * n);

    toneRamp.setTarget (t.tone, n);
    mixRamp.setTarget (t.mix, n);
    postHighPassRamp.setTarget (t.highNote, n);
    postLowPassRamp.setTarget (t.lowNote, n);

    // Each filter fades in over the first notes away from its end of the range.
    postHighPassWeight = kFadeCurve ((t.highNote - lowestPostNote) / postNoteRange);
    postLowPassWeight = kFadeCurve (1.0f - (t.lowNote - lowestPostNote) / postNoteRange);
}

bool CDistortion::isQuiet (int n) const noexcept
{
    if (! on)
        return true;

    // Every curve maps 0 to 0 and every filter at rest gives 0 for 0, so silence comes out
    // of silence once nothing glides. Stages of the other modes keep whatever they hold.
    const Targets t = targets();
    // The targets come from the current settings, so a setting changed since the last call makes
    // its ramp fail this test. The fuzz ramps are checked over 2 n steps, as they run.
    if (! (preGainRamp.standsStillFor (t.preGain, n) && outputGainRamp.standsStillFor (t.outputGain, n)
           && fuzzGainRamp.standsStillFor (t.fuzzGain, 2 * n) && fuzzWetRamp.standsStillFor (t.fuzzWet, 2 * n)
           && toneRamp.standsStillFor (t.tone, n) && mixRamp.standsStillFor (t.mix, n)
           && postHighPassRamp.standsStillFor (t.highNote, n) && postLowPassRamp.standsStillFor (t.lowNote, n)))
        return false;

    for (int c = 0; c < 2; ++c)
    {
        // Only the stage of the current mode is checked; hyper, sine and triangle keep no state.
        const bool driveSilent = t.mode == DistortionMode::tube   ? tube[c].isSilent()
                                 : t.mode == DistortionMode::soft ? softClip[c].isSilent()
                                 : t.mode == DistortionMode::hard ? hardClip[c].isSilent()
                                                                  : true;
        if (! driveSilent || ! postLowPassSection[c].isSilent() || ! postHighPassSections[c][0].isSilent()
            || ! postHighPassSections[c][1].isSilent())
            return false;
    }
    return fuzzStage.isSilent() && oversampler.isSilent() && toneStage.isSilent();
}

void CDistortion::processPiece (float* left, float* right, int n) noexcept
{
    // The dry copy is taken before the trim, so the mix blends in the untouched input.
    std::memcpy (dry[0].data(), left, sizeof (float) * (size_t) n);
    std::memcpy (dry[1].data(), right, sizeof (float) * (size_t) n);
    for (int i = 0; i < n; ++i)
    {
        left[i] *= inputTrim;
        right[i] *= inputTrim;
    }

    applyDrive (left, right, n);
    applyFuzz (left, right, n);
    toneMixAndPostFilters (left, right, n);
}

template <typename Curve>
void CDistortion::driveWith (float* left, float* right, int n, Curve curve) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        // Both ramps step once per sample pair, in every mode, even where the curve ignores h, so
        // each call moves them by exactly n steps.
        const float g = preGainRamp.next();
        const float h = outputGainRamp.next();
        left[i] = curve (left[i], 0, g, h);
        right[i] = curve (right[i], 1, g, h);
    }
}

void CDistortion::applyDrive (float* left, float* right, int n) noexcept
{
    switch (currentMode)
    {
        case DistortionMode::tube:
            driveWith (left, right, n, [this] (float x, int c, float g, float h) noexcept {
                return tube[c].process (x, g, h);
            });
            break;

        case DistortionMode::hyper:
            driveWith (left, right, n, [] (float x, int, float g, float) noexcept {
                // The argument is limited to +-3: at g = 64 an input of 0.01 gives 3.2, which is
                // read as 3.
                return 0.2f * shaperCurve::rational (std::clamp (5.0f * g * x, -3.0f, 3.0f));
            });
            break;

        case DistortionMode::soft:
            driveWith (left, right, n, [this] (float x, int c, float g, float h) noexcept {
                return 0.5f * softClipStage (softClip[c], x, g, h);
            });
            break;

        case DistortionMode::hard:
            driveWith (left, right, n, [this] (float x, int c, float g, float) noexcept {
                return hardClip[c].process (x, g);
            });
            break;

        case DistortionMode::sine:
            driveWith (left, right, n, [] (float x, int, float g, float) noexcept {
                return 0.5f * fastSin (1.25f * g * x);
            });
            break;

        case DistortionMode::triangle:
            driveWith (left, right, n, [] (float x, int, float g, float) noexcept {
                return 0.5f * fastTriangle (1.25f * g * x);
            });
            break;
    }
}

void CDistortion::applyFuzz (float* left, float* right, int n) noexcept
{
    // The fuzz works on the oversampler's 2 n raised samples, and the downsample writes the result
    // back over left and right.
    oversampler.upsample (left, right, n);
    fuzzStage.process (oversampler.raisedLeft(), oversampler.raisedRight(), 2 * n, fuzzGainRamp, fuzzWetRamp);

    oversampler.downsample (left, right, n);
}

void CDistortion::toneMixAndPostFilters (float* left, float* right, int n) noexcept
{
    toneStage.process (left, right, n, toneRamp);

    // Clearing the caches resets their notes to NaN, which forces new coefficients on the next
    // sample.
    if (tuning.changed())
        lowPassCoefficients = highPassCoefficients = {};    // their hertz follow the reference tuning

    for (int i = 0; i < n; ++i)
    {
        // At m = 0.25 the output is three parts dry to one part processed.
        const float m = mixRamp.next();
        left[i] = (1.0f - m) * dry[0][(size_t) i] + m * left[i];
        right[i] = (1.0f - m) * dry[1][(size_t) i] + m * right[i];
    }

    runPostLowPass (left, right, n);
    runPostHighPass (left, right, n);
}

CDistortion::PostFilterCoefficients CDistortion::coefficientsFor (float note, float damping) const noexcept
{
    // At 44.1 kHz the cap is about 21600 Hz, so g stays at or below pi * 0.49 ≈ 1.54, under the
    // limit of 2.
    const float hertz = std::min (pitchToFrequency (note), highestCutoffPerRate * sampleRate);
    const float g = kPiF * hertz / sampleRate;
    return { note, g, sectionDamping (g, damping) };
}

void CDistortion::runPostLowPass (float* left, float* right, int n) noexcept
{
    const float w = postLowPassWeight;

    // At weight 0 the filter is out of the signal: it rests, cleared, until it fades back in.
    if (w == 0.0f)
    {
        for (auto& section : postLowPassSection)
            section.reset();
        for (int i = 0; i < n; ++i)
            postLowPassRamp.next();
        return;
    }

    // The sections and coefficients are worked on as local copies and stored back after the loop.
    auto c = lowPassCoefficients;
    SvfSection l = postLowPassSection[0], r = postLowPassSection[1];
    for (int i = 0; i < n; ++i)
    {
        const float note = postLowPassRamp.next();
        // New coefficients are made only when the ramped note changes; while it rests, the cached
        // set is reused.
        if (note != c.note)
            c = coefficientsFor (note, postLowPassDamping);

        // w crossfades between the unfiltered sample and the low-pass output.
        left[i] = (1.0f - w) * left[i] + w * l.process (left[i], c.g, c.k).low;
        right[i] = (1.0f - w) * right[i] + w * r.process (right[i], c.g, c.k).low;
    }
    postLowPassSection[0] = l;
    postLowPassSection[1] = r;
    lowPassCoefficients = c;
}

void CDistortion::runPostHighPass (float* left, float* right, int n) noexcept
{
    const float w = postHighPassWeight;

    if (w == 0.0f)
    {
        for (auto& channel : postHighPassSections)
            for (auto& section : channel)
                section.reset();
        for (int i = 0; i < n; ++i)
            postHighPassRamp.next();
        return;
    }

    auto c = highPassCoefficients;
    SvfSection l1 = postHighPassSections[0][0], l2 = postHighPassSections[0][1];
    SvfSection r1 = postHighPassSections[1][0], r2 = postHighPassSections[1][1];
    // Each sample passes the high output of the first section into the second, then crossfades the
    // result with the input by w.
    const auto highPass = [&c, w] (float x, SvfSection& first, SvfSection& second) noexcept {
        const float y = second.process (first.process (x, c.g, c.k).high, c.g, c.k).high;
        return (1.0f - w) * x + w * y;
    };

    for (int i = 0; i < n; ++i)
    {
        const float note = postHighPassRamp.next();
        if (note != c.note)
            c = coefficientsFor (note, postHighPassDamping);

        left[i] = highPass (left[i], l1, l2);
        right[i] = highPass (right[i], r1, r2);
    }
    postHighPassSections[0][0] = l1;
    postHighPassSections[0][1] = l2;
    postHighPassSections[1][0] = r1;
    postHighPassSections[1][1] = r2;
    highPassCoefficients = c;
}

void CDistortion::flushSettledStates() noexcept
{
    // Tails this far down are over; flushed, silence settles into exact zeros.
    fuzzStage.flushBelow (kSettledState);
    // Each stage's states below kSettledState are set to 0, including those of stages the current
    // mode leaves unused.
    toneStage.flushBelow (kSettledState);
    for (int c = 0; c < 2; ++c)
    {
        tube[c].flushBelow (kSettledState);
        softClip[c].flushBelow (kSettledState);
        hardClip[c].flushBelow (kSettledState);
        postLowPassSection[c].flushBelow (kSettledState);
        postHighPassSections[c][0].flushBelow (kSettledState);
        postHighPassSections[c][1].flushBelow (kSettledState);
    }
}

void CDistortion::forgetNonFiniteState() noexcept
{
    toneStage.forgetNonFiniteState();
    for (int c = 0; c < 2; ++c)
    {
        tube[c].forgetNonFiniteState();
        softClip[c].forgetNonFiniteState();
        hardClip[c].forgetNonFiniteState();
        postLowPassSection[c].forgetNonFiniteState();
        postHighPassSections[c][0].forgetNonFiniteState();
        postHighPassSections[c][1].forgetNonFiniteState();
    }
}

} // namespace zarvo
