#pragma once

namespace zarvo
{

/** The fixed number of each insert effect: its construction order, its entry in the stored
    chain order and the order of the effects' Power parameters. */
enum class EffectKind
{
    distortion,
    loFi,
    chorus,
    phaser,
    flanger,
    delay,
    reverb,
    equalizer,
    compressor
};

constexpr int kNumEffectKinds = 9;

/** One insert effect of the rack. The rack writes the effect's settings into its own plain
    fields once per sub-block; effects never read parameters themselves. Every effect
    processes the two channel buffers in place and leaves them untouched while it is off. */
class IEffect
{
public:
    virtual ~IEffect() = default;

    /** The longest block process() will be given; effects with scratch buffers size them here. */
    virtual void setBlockSize (int /*maxSamples*/) {}
    virtual void setSampleRate (float rate) { sampleRate = rate; }
    virtual void setTempo (float bpm) noexcept { tempo = bpm; }
    virtual void setPosition (float samplePosition) noexcept { position = samplePosition; }
    virtual void transportStarted() noexcept {}
    virtual void transportStopped() noexcept {}
    virtual void setOrder (int chainPosition) noexcept { order = chainPosition; }
    virtual int getOrder() const noexcept { return order; }
    virtual void retrigger() noexcept {}

    /** Clears delay lines, filter and detector states (never reallocates). */
    virtual void reset() noexcept = 0;
    /** Called once per sub-block after the rack has written the settings. */
    virtual void parametersUpdated (int numSamples) noexcept = 0;
    /** A per-sample hook kept for effects that want one; the chain does not use it. */
    virtual void processSample (float* left, float* right) noexcept = 0;
    virtual void process (float* /*left*/, float* /*right*/, int /*numSamples*/) noexcept {}

    /** Whether a silent sub-block of numSamples, processed now with the settings as written,
        would come out silent and leave every state exactly as it is, apart from what
        skipQuiet() advances: the rack then leaves the effect out of such a sub-block. An
        effect whose tail never ends exactly (a reverb, a flanger) also counts as quiet once
        the tail's output has stayed 120 dB under full scale (TailWatch); skipQuiet() then
        clears it. False wherever the effect cannot tell. While nothing but skipQuiet()
        reaches a quiet effect, it stays quiet: the rack does not ask again until its
        settings, tempo, position, transport or a reset reach it. */
    virtual bool isQuiet (int /*numSamples*/) const noexcept { return false; }

    /** Called in place of process() for a silent sub-block the effect said it was quiet for:
        moves on, as processing the silence would have, what runs whatever the signal (a hold
        counter, a sweep), so the effect wakes where it would have been. */
    virtual void skipQuiet (int /*numSamples*/) noexcept {}

protected:
    int order = 0;
    float tempo = 0.0f;
    float position = 0.0f;
    float sampleRate = 0.0f;
};

} // namespace zarvo
