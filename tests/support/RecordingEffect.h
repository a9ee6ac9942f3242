#pragma once

#include "effects/CEffectRack.h"
#include "effects/IEffect.h"

#include <memory>
#include <string>
#include <vector>

namespace zarvo::test
{

/** One call an effect received: which effect (by kind number) and what. */
struct EffectCall
{
    int kind;
    std::string what;

    bool operator== (const EffectCall& other) const { return kind == other.kind && what == other.what; }
};

/** An insert effect that records the calls it gets into a shared log. Its processing is
    y = 0.5 x + (kind + 1) / 16, so the output also shows which effects ran in which order. */
class RecordingEffect : public IEffect
{
public:
    RecordingEffect (int kindNumber, std::vector<EffectCall>& callLog) : kind (kindNumber), log (callLog) {}

    void reset() noexcept override { log.push_back ({ kind, "reset" }); }
    void parametersUpdated (int) noexcept override { log.push_back ({ kind, "updated" }); }
    void processSample (float*, float*) noexcept override {}
    void process (float* left, float* right, int numSamples) noexcept override
    {
        log.push_back ({ kind, "process" });
        const float offset = (float) (kind + 1) / 16.0f;
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = 0.5f * left[i] + offset;
            right[i] = 0.5f * right[i] + offset;
        }
    }
    void retrigger() noexcept override { log.push_back ({ kind, "retrigger" }); }
    void setBlockSize (int size) override { log.push_back ({ kind, "blockSize " + std::to_string (size) }); }
    void setSampleRate (float rate) override
    {
        IEffect::setSampleRate (rate);
        log.push_back ({ kind, "sampleRate" });
    }
    void transportStarted() noexcept override { log.push_back ({ kind, "started" }); }
    void transportStopped() noexcept override { log.push_back ({ kind, "stopped" }); }

    float getTempo() const noexcept { return tempo; }
    float getPosition() const noexcept { return position; }

    const int kind;

private:
    std::vector<EffectCall>& log;
};

/** Fills every kind slot of a rack with a recording effect. */
inline void fillWithRecordingEffects (CEffectRack& rack, std::vector<EffectCall>& log)
{
    for (int k = 0; k < kNumEffectKinds; ++k)
        rack.replaceEffect ((EffectKind) k, std::make_unique<RecordingEffect> (k, log));
}

/** The calls of one kind of call, by effect kind, in the order they happened. */
inline std::vector<int> kindsThatGot (const std::vector<EffectCall>& log, const std::string& what)
{
    std::vector<int> kinds;
    for (const auto& call : log)
        if (call.what == what)
            kinds.push_back (call.kind);
    return kinds;
}

} // namespace zarvo::test
