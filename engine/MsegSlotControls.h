#pragma once

#include "engine/ModulatorTiming.h"

namespace zarvo
{

/** The controls the two players of an MSEG slot share, the curve (CMseg) and the step row
    (CStepModulator), with the host timing they play to. The voice sets them every sub-block
    while the slot is in use; the player reads them at its next update. Audio thread only. */
class MsegSlotControls
{
public:
    /** The trigger modes, in the order of the trigger setting. */
    enum Trigger { poly, mono, monoSync };

    void setOn (bool shouldBeOn) noexcept { on = shouldBeOn; }
    void setTrigger (int newTrigger) noexcept { trigger = newTrigger; }
    void setSync (bool shouldSync) noexcept { sync = shouldSync; }
    void setSyncIndex (int index) noexcept { syncIndex = index; }
    void setSpeedMs (float ms) noexcept { speedMs = ms; }
    /** 0..1 each; a value that is not a number gives 0. */
    void setSmooth (float knob) noexcept { smooth = modulatorTiming::limited (knob, 0.0f, 1.0f, 0.0f); }
    void setShuffle (float amount) noexcept { shuffle = modulatorTiming::limited (amount, 0.0f, 1.0f, 0.0f); }

    /** Anything not positive and finite counts as 120 bpm. */
    void setTempo (float bpm) noexcept { clock.setTempo (bpm); }
    /** A rate that is not positive and finite keeps the one before. */
    void setSampleRate (float rate) noexcept { clock.setSampleRate (rate); }
    /** A new host position (samples; not finite counts as 0) marks the player for
        realignment; the mark stays until a "Mono Sync" update has used it. */
    void setSongPosition (float samples) noexcept { clock.setSongPosition (samples); }

    bool isOn() const noexcept { return on; }
    int getTrigger() const noexcept { return trigger; }

protected:
    /** alignAtFirstUpdate: a new player starts marked for realignment. */
    explicit MsegSlotControls (bool alignAtFirstUpdate) noexcept
    {
        clock.positionChanged = alignAtFirstUpdate;
    }

    /** Steps per sample at the current speed, tempo and rate. */
    float stepIncrement() const noexcept
    {
        return modulatorTiming::stepIncrement (sync, syncIndex, speedMs, clock.bpm, clock.sampleRate);
    }

    /** True once after the host position changed, for a synced player in "Mono Sync": it
        then realigns to the host position. Takes the mark. */
    bool takeRealignment() noexcept
    {
        if (! (clock.positionChanged && sync && trigger == monoSync))
            return false;
        clock.positionChanged = false;
        return true;
    }

    bool on = true;
    modulatorTiming::ModulatorClock clock;
    float speedMs = 1.0f;
    int syncIndex = 9;
    bool sync = true;
    int trigger = mono;
    float smooth = 0.0f;
    float shuffle = 0.0f;
};

} // namespace zarvo
