#pragma once

#include "dsp/COversampler.h"
#include "dsp/LinearRamp.h"
#include "dsp/PitchTable.h"
#include "dsp/SvfSection.h"
#include "effects/CFuzzStage.h"
#include "effects/DistortionTone.h"
#include "effects/DriveStages.h"
#include "effects/IEffect.h"

#include <limits>
#include <vector>

namespace zarvo
{

/** The drive curves of "Distortion Mode", in the order of its choices. */
enum class DistortionMode
{
    tube,
    hyper,
    soft,
    hard,
    sine,
    triangle
};

constexpr int kNumDistortionModes = 6;

/** Insert effect 0: drives the signal into one of six curves, then through a fuzz stage run at
    twice the rate, a four-band tone tilt, a dry/wet mix and a post low-pass and high-pass whose
    cutoffs are note numbers. Every setting glides to its new value across the block.

    The rack writes the settings below once per sub-block on the audio thread. */
class CDistortion : public IEffect
{
public:
    /** Blocks up to this long are processed in one piece; longer calls run in pieces of it. */
    static constexpr int maximumBlockSize = 8192;

    // Settings (written by the rack).
    bool on = false;
    float mix = 0.0f;           // 0..1, dry to wet
    int mode = 0;               // a DistortionMode; values outside the range are limited to it
    float drive = 0.0f;         // 0..1
    float fuzz = 0.0f;          // 0..1
    float tone = 0.5f;          // 0..1
    float postHighPass = 20.0f; // note number 20..135; 20 takes the filter out
    float postLowPass = 135.0f; // note number 20..135; 135 takes the filter out

    CDistortion();

    /** Sizes the dry and oversampling buffers (at least 32, at most maximumBlockSize samples).
        Not for the audio thread. */
    void setBlockSize (int maxSamples) override;

    /** Designs the rate-dependent filters; a rate that is not a positive number is ignored.
        Not for the audio thread. */
    void setSampleRate (float rate) override;

    void reset() noexcept override;
    void parametersUpdated (int) noexcept override {}
    void processSample (float*, float*) noexcept override {}
    void process (float* left, float* right, int numSamples) noexcept override;

    /** Off; or on with every ramp standing at its target and the states of the filters the
        settings use all at zero. */
    bool isQuiet (int numSamples) const noexcept override;

private:
    CTubeStage tube[2];
    SoftClipState softClip[2];
    CHardClipStage hardClip[2];
    CFuzzStage fuzzStage;
    COversampler oversampler { 2 };
    DistortionTone toneStage;
    SvfSection postLowPassSection[2];
    SvfSection postHighPassSections[2][2];   // per channel, two in series

    int blockCapacity = COversampler::minimumBlockSize;
    std::vector<float> dry[2];

    LinearRamp preGainRamp, outputGainRamp, fuzzGainRamp, fuzzWetRamp;
    LinearRamp toneRamp, mixRamp, postHighPassRamp, postLowPassRamp;

    // Taken once per call from the settings.
    DistortionMode currentMode = DistortionMode::tube;
    float postLowPassWeight = 0.0f;
    float postHighPassWeight = 0.0f;

    /** A post filter's section coefficients for the note they were made for; kept while the
        note ramp rests. (A note that is not a number never matches, so a fresh set is made.) */
    struct PostFilterCoefficients
    {
        float note = std::numeric_limits<float>::quiet_NaN();
        float g = 0.0f;
        float k = 0.0f;
    };

    PostFilterCoefficients lowPassCoefficients, highPassCoefficients;
    TuningWatch tuning;             // the tuning the coefficients were worked out at
    PostFilterCoefficients coefficientsFor (float note, float damping) const noexcept;

    /** What the settings ask of the ramps and the post filters' weights. */
    struct Targets
    {
        DistortionMode mode;
        float preGain, outputGain, fuzzGain, fuzzWet, tone, mix, highNote, lowNote;
    };
    Targets targets() const noexcept;

    void setTargets (int numSamples) noexcept;
    void flushSettledStates() noexcept;
    void processPiece (float* left, float* right, int n) noexcept;
    void applyDrive (float* left, float* right, int n) noexcept;
    template <typename Curve>
    void driveWith (float* left, float* right, int n, Curve curve) noexcept;
    void applyFuzz (float* left, float* right, int n) noexcept;
    void toneMixAndPostFilters (float* left, float* right, int n) noexcept;
    void runPostLowPass (float* left, float* right, int n) noexcept;
    void runPostHighPass (float* left, float* right, int n) noexcept;
    void forgetNonFiniteState() noexcept;
};

} // namespace zarvo
