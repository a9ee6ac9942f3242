#pragma once

#include "dsp/CBiquad.h"
#include "dsp/LinearRamp.h"
#include "effects/CEchoLine.h"
#include "effects/IEffect.h"

namespace zarvo
{

/** The tempo-synced stereo echo: one ten-second CEchoLine per channel with its own note
    value, feedback through a low-pass and a high-pass, a mid/side width and a dry/wet mix.

    Inside the loop the wet signal runs at 1/20 of the output scale and the feedback is
    clamped to +-0.999 there, so a self-oscillating loop stays within about +-20 at the
    output; the dry path keeps unity gain.

    The delay times glide towards their targets with a one-pole smoother (time constant
    0.6 s / 2 pi). They are kept in double: in float the smoother's step drops below the
    value's resolution and the times stall several samples short of their target. A target
    that is not finite or negative (tempo 0, negative or not a number) leaves the times as
    they are. reset clears the lines, feedback and filters; the times then start at their
    targets in the next call rather than gliding there (the lines hold nothing to bend), so
    the first echoes after a load or a restart come on time.

    The rack writes the settings once per sub-block (normalised 0..1 unless noted; a value
    outside is limited, one that is not a number counts as 0). Audio thread only, apart from
    setSampleRate (which allocates) while playback is prepared. */
class CDelay : public IEffect
{
public:
    CDelay();

    // Settings, written by the rack.
    bool on = false;
    float mix = 0.0f;
    int leftIndex = 0;          ///< tempo-sync note value of the left echo (above 29: one second)
    int rightIndex = 0;         ///< the same for the right echo
    float feedback = 0.0f;
    float width = 0.0f;         ///< 0 mono echoes, 1 left and right apart
    float lowPass = 0.0f;
    float highPass = 0.0f;

    /** Stores the rate and reallocates both lines (ten seconds each, zeroed). */
    void setSampleRate (float rate) override;
    void reset() noexcept override;
    void parametersUpdated (int) noexcept override {}
    void processSample (float*, float*) noexcept override {}
    void process (float* left, float* right, int numSamples) noexcept override;

    /** Off; or on with the times and ramps standing still and nothing left in the loop: lines,
        feedback and filters all at zero. */
    bool isQuiet (int numSamples) const noexcept override;
    /** Moves the lines' write positions on (when they are next used). */
    void skipQuiet (int numSamples) noexcept override;

    /** The smoothed delay times in samples, for inspection. */
    double getLeftDelaySamples() const noexcept { return leftTime; }
    double getRightDelaySamples() const noexcept { return rightTime; }

private:
    double targetSamples (int index) const noexcept;
    /** Whether gliding from time towards target leaves it where it is. */
    bool timeStandsStill (double time, double target) const noexcept;
    /** Ends a loop that holds only negligible samples, so silence settles into zeros. */
    void flushNegligibleLoop() noexcept;
    /** Moves the lines on by the samples skipped since they last moved. */
    void catchUpLines() noexcept;

    CEchoLine leftLine, rightLine;
    double leftTime = 0.0, rightTime = 0.0;
    double smoothing = 0.0;
    bool timesStartAtTargets = true;
    int skippedSamples = 0;     // silence skipped that the lines have still to move on by
    float leftFeedback = 0.0f, rightFeedback = 0.0f;
    CBiquad lowPassFilter, highPassFilter;
    LinearRamp feedbackRamp, mixRamp, widthRamp;
};

} // namespace zarvo
