/*
 * Runs a stereo feedback echo in place. The scaled-down input plus the last kept output times the
 * feedback goes into a ten-second line per channel, whose read time glides towards a tempo-synced
 * target. The read pair is filtered, clamped and kept as the next feedback, then mixed with the
 * dry signal through a width control and scaled back up. Silent sub-blocks are only counted by
 * skipQuiet, and the lines catch up on the next process call.
 */
#include "effects/CDelay.h"

#include "dsp/DefaultSampleRate.h"
#include "dsp/LookupTables.h"
#include "dsp/MathConstants.h"
#include "dsp/PitchTable.h"
#include "dsp/SyncDivisions.h"
#include "effects/FiniteSamples.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
constexpr float kLineSeconds = 10.0f;
constexpr float kLoopScale = 0.05f;     // wet level inside the loop
constexpr float kOutputScale = 20.0f;   // back to the output level
// Bounds both the feedback gain and each filtered sample the loop keeps.
constexpr float kFeedbackLimit = 0.999f;
} // namespace

CDelay::CDelay()
{
    CDelay::setSampleRate (kDefaultSampleRate);
}

void CDelay::setSampleRate (float rate)
{
    if (! isUsableSampleRate (rate))
        rate = kDefaultSampleRate;

    IEffect::setSampleRate (rate);
    // A per-sample glide factor that approaches 1 as the rate rises, so a change of time takes
    // about as long in seconds at any rate.
    smoothing = std::exp (-kTwoPi / (0.6 * (double) rate));
    const int samples = (int) (kLineSeconds * rate);
    leftLine.setSize (samples);
    rightLine.setSize (samples);
    // New lines hold nothing, so no skipped samples are owed to them.
    skippedSamples = 0;
}

void CDelay::reset() noexcept
{
    skippedSamples = 0;
    leftLine.clear();
    rightLine.clear();
    leftFeedback = rightFeedback = 0.0f;
    // The next process jumps the times to their targets instead of gliding from old values.
    timesStartAtTargets = true;
    lowPassFilter.reset();
    highPassFilter.reset();
}

double CDelay::targetSamples (int index) const noexcept
{
    // A negative index counts as 0, and one past the sync divisions gives one second: 48000
    // samples at 48 kHz.
    const int i = std::max (index, 0);
    const double seconds = i < (int) kSyncDivisionLengths.size()
                               ? syncDivisionSeconds (i, (double) tempo)
                               : 1.0;
    return (double) sampleRate * seconds;
}

bool CDelay::timeStandsStill (double time, double target) const noexcept
{
    // A target the glide does not take leaves the time as it is.
    return ! (std::isfinite (target) && target >= 0.0) || smoothing * time + (1.0 - smoothing) * target == time;
}

bool CDelay::isQuiet (int numSamples) const noexcept
{
    if (! on)
        return true;
    // A pending jump to the targets, a gliding time, a moving ramp or any sound left in the lines,
    // the feedback or the filters keeps the delay running.
    return ! timesStartAtTargets && timeStandsStill (leftTime, targetSamples (leftIndex))
           && timeStandsStill (rightTime, targetSamples (rightIndex))
           && feedbackRamp.standsStillFor (kFeedbackLimit * clampUnit (feedback), numSamples)
           && mixRamp.standsStillFor (clampUnit (mix), numSamples) && widthRamp.standsStillFor (clampUnit (width), numSamples)
           && leftFeedback == 0.0f && rightFeedback == 0.0f && leftLine.isSilent() && rightLine.isSilent()
           && lowPassFilter.isSilent() && highPassFilter.isSilent();
}

void CDelay::skipQuiet (int numSamples) noexcept
{
    if (! on)
        return;
    // The write positions move on when the lines are next used (the times stand still
    // meanwhile: a glide wakes the delay); kept well within an int however long.
    if (skippedSamples > (1 << 24))
        catchUpLines();
    skippedSamples += std::max (numSamples, 0);
}

void CDelay::catchUpLines() noexcept
{
    // Moves each line on as that many silent samples at its current time would.
    leftLine.skipSilence (skippedSamples, leftTime);
    rightLine.skipSilence (skippedSamples, rightTime);
    skippedSamples = 0;
}

void CDelay::flushNegligibleLoop() noexcept
{
    // An echo tail whose loop holds nothing that would leave the output above -120 dBFS is
    // over.
    constexpr float negligible = CEchoLine::negligible;
    // The filters are flushed first, so their isSilent can pass the test below.
    lowPassFilter.flushBelow (negligible);
    highPassFilter.flushBelow (negligible);
    if (leftLine.holdsOnlyNegligible() && rightLine.holdsOnlyNegligible() && std::fabs (leftFeedback) < negligible
        && std::fabs (rightFeedback) < negligible && lowPassFilter.isSilent() && highPassFilter.isSilent())
    {
        leftLine.flushNegligible();
        rightLine.flushNegligible();
        leftFeedback = rightFeedback = 0.0f;
    }
}

void CDelay::process (float* left, float* right, int numSamples) noexcept
{
    if (! on || numSamples <= 0)
        return;
    // Owed silent samples are caught up first, so the write positions match the time that passed.
    if (skippedSamples > 0)
        catchUpLines();

    const double targetLeft = targetSamples (leftIndex);
    const double targetRight = targetSamples (rightIndex);
    // A target that is not a finite, non-negative count leaves that side's time where it is.
    const bool glideLeft = std::isfinite (targetLeft) && targetLeft >= 0.0;
    const bool glideRight = std::isfinite (targetRight) && targetRight >= 0.0;
    if (timesStartAtTargets)
    {
        if (glideLeft)
            leftTime = targetLeft;
        if (glideRight)
            rightTime = targetRight;
        // The jump stays pending until both sides have had a usable target.
        timesStartAtTargets = ! (glideLeft && glideRight);
    }

    feedbackRamp.setTarget (kFeedbackLimit * clampUnit (feedback), numSamples);
    mixRamp.setTarget (clampUnit (mix), numSamples);
    widthRamp.setTarget (clampUnit (width), numSamples);

    const float hp = clampUnit (highPass);
    const float lp = clampUnit (lowPass);
    // High-pass 0 gives pitch 0, and low-pass 1 gives pitch 136, before pitchToFrequency.
    highPassFilter.setup (kBiquadHighPass, 0, pitchToFrequency (110.0f * std::sqrt (hp)),
                          0.55f * kLogCurve (hp), 0.0f, sampleRate);
    lowPassFilter.setup (kBiquadLowPass, 0, pitchToFrequency (40.0f + 96.0f * lp),
                         0.55f * kLogCurve (lp), 0.0f, sampleRate);

    const double c = smoothing;
    for (int i = 0; i < numSamples; ++i)
    {
        const float k = feedbackRamp.next();
        const float m = mixRamp.next();
        const float w = widthRamp.next();

        if (glideLeft)
            leftTime = c * leftTime + (1.0 - c) * targetLeft;
        if (glideRight)
            rightTime = c * rightTime + (1.0 - c) * targetRight;

        const float xl = left[i], xr = right[i];
        // Each line is fed the scaled input plus the last kept output times the ramped feedback.
        float yl = leftLine.process (kLoopScale * xl + k * leftFeedback, leftTime);
        float yr = rightLine.process (kLoopScale * xr + k * rightFeedback, rightTime);

        lowPassFilter.process (yl, yr);
        highPassFilter.process (yl, yr);
        if (! bothFinite (yl, yr))
        {
            // A filter state that went bad is cleared so the loop forgets it at once.
            lowPassFilter.reset();
            highPassFilter.reset();
            yl = finiteOrZero (yl);
            yr = finiteOrZero (yr);
        }

        // Clamped before being kept, so the looped signal stays within the feedback limit.
        yl = std::clamp (yl, -kFeedbackLimit, kFeedbackLimit);
        yr = std::clamp (yr, -kFeedbackLimit, kFeedbackLimit);
        leftFeedback = yl;
        rightFeedback = yr;

        const float mid = (yl + yr) * 0.5f;
        // Width 1 gives mid + side = yl and mid - side = yr, full stereo; width 0 gives both
        // channels the mid.
        const float side = (yl - yr) * w * 0.5f;
        // Mix 0 gives 20 * 0.05, about 1, times the input; full mix gives 20 times the wet pair.
        left[i] = kOutputScale * (kLoopScale * xl * (1.0f - m) + (mid + side) * m);
        right[i] = kOutputScale * ((mid - side) * m + kLoopScale * xr * (1.0f - m));
    }

    // Run once per call, after the loop, so a fading tail ends in exact silence that isQuiet can
    // see.
    flushNegligibleLoop();
}

} // namespace zarvo
