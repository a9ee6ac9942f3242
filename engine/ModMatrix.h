#pragma once

#include "core/BaseParameter.h"
#include "core/ParameterReader.h"
#include "core/IModulationMatrix.h"
#include "core/ModSourceNames.h"
#include "core/ModulationTarget.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>

namespace zarvo
{

class BaseProcessor;

/** The modulation matrix: 27 slots, each a source, a control, a depth and a target parameter
    (named by its identity in the slot's target block), turned into the parameters'
    modulation targets whenever what they are built from moved; the modulation sources'
    shared values; and which of them are in use.

    Every voice writes its source values here just before it reads its own parameters, so
    the array always holds the values of the voice updated last. The entries point into the
    array, so what the voices write is picked up without a rebuild. The in-use flags switch
    the voices' optional modulators: a modulator nobody listens to does not run.

    update runs on the audio thread and never allocates, locks or waits; the slots' target
    blocks are read through their shared copies (a read that meets a write keeps the target
    of the last read). The values, entries and counts are relaxed atomics, so the editor may
    read modulated values and source values on the message thread. The edits (add, clear,
    enable) run on the message thread and only change parameters and blocks, each leaving one
    undo step of the whole matrix. */
class ModMatrix : public IModulationMatrix
{
public:
    static constexpr int numSources = ModSource::count;
    static constexpr int numSlots = 27;
    static_assert (ModSlotList::capacity == numSlots);

    /** Shares the target blocks of the slots (the processor's blocks must exist). */
    explicit ModMatrix (BaseProcessor& processor);
    ~ModMatrix() override;

    /** Once per sub-block, after the voices, the rack and the glitch read their settings and
        before the voices render: rebuilds the targets from the powered slots and the in-use
        flags. While "ModMtx Power" is off nothing is modulated and no
        source is in use; otherwise the amp envelope always is, and Env 1 and Env 2 both are
        as soon as either filter's envelope knob is off its centre. The last build stands
        while no parameter read it took can have changed and no target block was written. */
    void update() noexcept;

    /** The target serving the parameter, or null. */
    const ModulationTarget* findSlotByTarget (int parameterIndex) const noexcept;

    /** Message thread: aims the first free slot at the parameter with this source, with a
        first depth of 15 % (100 % for a switch), negative where it would push past the top.
        Does nothing when every slot is in use or the parameter does not exist. */
    void addModulation (int parameterIndex, int source) override;
    /** Message thread: every slot aimed at the parameter back to empty (powered, depth 0). */
    void clearModulations (int parameterIndex) override;
    /** Message thread: powers the parameter's slots that have a source or control on or off. */
    void setModulationsEnabled (int parameterIndex, bool enable) override;

    /** Message thread: the slots ModSlotIterator walks for the parameter. */
    ModSlotList findSlotsAimedAt (int parameterIndex) override;

    /** False for an index outside the sources. */
    bool isSourceInUse (int source) const noexcept
    {
        return isSource (source) && inUse[(std::size_t) source].load (std::memory_order_relaxed);
    }

    /** 0 for an index outside the sources. */
    float getValue (int source) const noexcept
    {
        return isSource (source) ? values[(std::size_t) source].load (std::memory_order_relaxed) : 0.0f;
    }

    /** Ignored for an index outside the sources. */
    void setValue (int source, float value) noexcept
    {
        if (isSource (source))
            values[(std::size_t) source].store (value, std::memory_order_relaxed);
    }

    /** The value an amount control scales by: 1 for "none", the source's value for a source,
        0 for anything else. */
    float getControlValue (int control) const noexcept
    {
        if (control == ModSource::none)
            return 1.0f;
        return control > 0 && control < numSources ? getValue (control) : 0.0f;
    }

    /** The target identity in slot's block as last read (all zero for none). */
    const ParameterUuid& getSlotTarget (int slot) const noexcept { return slotTargets[(std::size_t) slot]; }

private:
    static bool isSource (int source) noexcept { return source >= 0 && source < numSources; }

    /** The targets and in-use flags from the slots, as update describes. */
    void rebuild() noexcept;
    /** The looks at the routing's and the knobs' stamps, and what they call for; true when
        the routing was built anew. Out of line: while the count stands, update takes none. */
    [[gnu::noinline]] bool lookAgain() noexcept;
    /** A rebuild with the reads it takes stamped. Out of line: a standing routing, the
        common case, then costs update no more than its look at the stamp. */
    [[gnu::noinline]] void buildRouting() noexcept;
    void addPoweredSlots() noexcept;
    /** Whether the filter envelope knobs need the envelopes, read with a stamp of its own;
        out of line for the same reason as buildRouting. */
    [[gnu::noinline]] void readFilterEnvelopeUse() noexcept;
    bool filterEnvelopeKnobsAwayFromCentre() const noexcept;
    /** The envelopes' in-use flags from the slots' use and the knobs'. */
    void useFilterEnvelopes() noexcept;
    void readSlotTarget (int slot) noexcept;
    void addSlot (int slot, int source, int control, const BaseParameter& target) noexcept;
    /** Message thread: the slot's block as it stands now (all zero when unreadable). */
    ParameterUuid readBlockTarget (int slot) const;
    void writeBlockTarget (int slot, const ParameterUuid& uuid);
    void pushUndoStep();

    BaseProcessor& processor;
    ParameterReader params;
    // The audio thread's rebuild reads the slots through a cache of its own: they seldom move.
    ParameterReadCache routingReads;
    ParameterReader routingParams;
    // The reads the standing routing was built from, and those of the filter envelope knobs.
    ReadStamp builtRouting, filterEnvelopeReads;
    // What the last build found: the matrix switched on, the envelopes a slot uses (by
    // source); and whether a filter envelope knob stood away from its centre at the last look.
    bool routingPowered = false, filterEnvelopeUsed = false;
    // The count both stamps began at, while both are kept; else a count never reached.
    uint64_t standingAt = ~uint64_t {};
    std::array<bool, numSources> slotsUse {};
    std::array<ModulationTarget, numSlots> targets;
    std::array<std::atomic<float>, numSources> values {};
    std::array<std::atomic<bool>, numSources> inUse {};
    // The audio thread's copies of the slots' target blocks.
    std::array<ParameterUuid, numSlots> slotTargets {};

#if ZARVO_CHECK_KEPT_READS
    // The sanitizer build holds the standing routing against a fresh build at every update.
    struct RoutingCopy;
    void copyRouting (RoutingCopy& copy) const noexcept;
    void checkStandingRouting() noexcept;
    std::unique_ptr<RoutingCopy> standingRouting, freshRouting;
#endif

    ModMatrix (const ModMatrix&) = delete;
    ModMatrix& operator= (const ModMatrix&) = delete;
};

/** The slots aimed at one parameter, in slot order: each next gives the following slot with a
    source or control (both within the sources) whose target is the parameter, then -1. */
class ModSlotIterator
{
public:
    ModSlotIterator (BaseProcessor& processor, ModMatrix& matrix, int parameterIndex);
    /** The next slot's index, or -1 when none is left. */
    int next();

private:
    BaseProcessor& processor;
    ParameterReader params;
    ModMatrix& matrix;
    int parameterIndex;
    int position = 0;
    ParameterUuid uuid {};
};

} // namespace zarvo
