#pragma once

#include "dsp/DefaultSampleRate.h"
#include "dsp/LinearRamp.h"
#include "engine/NoiseSampleRecord.h"

#include <limits>
#include <vector>

namespace zarvo
{

/** A voice's fourth sound source: white noise, or the loaded stereo sample played from a
    start offset (looped or once) at a pitch that may follow the key. Both channels pass a
    25 Hz DC blocker; the mono mix (not panned) feeds oscillator 3's modulation input.

    The voice writes the public fields from the parameters every sub-block and calls
    updateBlock; before it renders the sub-block it hands over the sample bytes (setSample),
    then calls render once per sample. At note start: setSampleRate, then start. Out-of-range
    fields are limited: offset, volume and pan to 0..1 (not-a-number as 0), semitones to
    -48..48.

    Audio thread only; nothing allocates. */
class NoiseSampleOsc
{
public:
    NoiseSampleOsc() noexcept { setSampleRate (kDefaultSampleRate); }
    virtual ~NoiseSampleOsc() = default;

    /** Sets the host rate and the DC blockers; a rate that is not finite or not above 0 is
        ignored. */
    void setSampleRate (float rate) noexcept;

    /** Note start: the read position at 0.95 offset^3 of the sample, not finished, the DC
        blockers cleared. Until the note's first sample the position follows the sample
        handed over (setSample), so the note starts within the sample it plays. */
    void start() noexcept;

    /** Sets the ramps towards the fields over blockLength samples (at least 1). */
    void updateBlock (int blockLength) noexcept;

    /** The checked record of the sample render reads until the next call (one without a
        sample: white noise). Its bytes must stay unchanged until then: the oscillator keeps
        pointers into them, and reads nothing through the previous bytes once it has new ones. */
    void setSample (const NoiseSampleRecord& sample) noexcept
    {
        // Inline: every voice takes it in every sub-block.
        record = sample;
        if (startPending)
            position = startPosition (startOffset, record.hasSample() ? record.frames : -1);
    }

    /** One output sample: left and right panned, mono not. */
    void render (float* left, float* right, float* mono) noexcept;

    float semitones = 0.0f;         // "NoiseOSC Pitch"
    float key = 60.0f;              // the voice's note number
    float offset = 0.0f;            // start within the sample, 0..1
    bool loop = true;
    bool keyTrack = false;
    float volume = 1.0f;            // 0..1, full volume a gain of 4
    float pan = 0.5f;               // 0 left .. 1 right

    double getPosition() const noexcept { return position; }
    bool isFinished() const noexcept { return finished; }
    float getKeyRatio() const noexcept { return keyRatio; }

private:
    struct DcBlocker
    {
        float previousInput = 0.0f, previousOutput = 0.0f;
    };

    static double startPosition (float atOffset, int frames) noexcept;
    void readSample (float& left, float& right) noexcept;

    float sampleRate = kDefaultSampleRate, invSampleRate = 1.0f / kDefaultSampleRate;
    float dcA = 0.0f, dcB0 = 0.0f;        // a = e^(-2 pi 25 / rate), b0 = (1 + a) / 2 = -b1
    DcBlocker dcLeft, dcRight;

    NoiseSampleRecord record;
    double position = 0.0;
    bool finished = false;
    // A note started and not yet rendered, and the offset it started with.
    bool startPending = false;
    float startOffset = 0.0f;
    float keyRatio = 1.0f;
    // What keyRatio and the pitch ratio were last worked out from (not-a-number: never yet).
    struct
    {
        bool keyTrack = false;
        float key = std::numeric_limits<float>::quiet_NaN();
        float shift = std::numeric_limits<float>::quiet_NaN();
        float pitchRatio = 1.0f;
    } ratiosFrom;

    LinearRamp volumeRamp, panRamp, pitchRamp;
};

} // namespace zarvo
