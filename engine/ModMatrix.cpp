#include "engine/ModMatrix.h"

#include "core/BaseProcessor.h"
#include "core/BlockIds.h"
#include "core/GroupUndoItem.h"
#include "core/ParameterIds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace zarvo
{

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
const juce::String matrixGroup { "Matrix" };

// What source 0 and control 0 stand for in an entry.
const std::atomic<float> constantOne { 1.0f };

bool isZero (const ParameterUuid& uuid) noexcept
{
    for (auto b : uuid)
        if (b != 0)
            return false;
    return true;
}

int32_t powerOf (int slot) noexcept { return Param::modMtx01Power + slot; }
int32_t depthOf (int slot) noexcept { return Param::modMtx01Depth + slot; }
int32_t sourceOf (int slot) noexcept { return Param::modMtx01Source + slot; }
int32_t controlOf (int slot) noexcept { return Param::modMtx01Control + slot; }
int32_t blockOf (int slot) noexcept { return Block::modMtx01Target + slot; }

} // namespace

ModMatrix::ModMatrix (BaseProcessor& owner)
    : processor (owner), params (owner), routingReads (owner), routingParams (owner, &routingReads)
{
    for (auto& v : values)
        v.store (0.0f, relaxed);
    for (auto& f : inUse)
        f.store (false, relaxed);
    for (int i = 0; i < numSlots; ++i)
        if (blockOf (i) < processor.getNumDataBlocks())
            processor.getDataBlock (blockOf (i))->keepSharedCopy (&processor);
#if ZARVO_CHECK_KEPT_READS
    standingRouting = std::make_unique<RoutingCopy>();
    freshRouting = std::make_unique<RoutingCopy>();
#endif
}

ModMatrix::~ModMatrix()
{
    // No parameter may keep pointing at a target that is gone.
    for (auto& t : targets)
        if (auto* p = processor.getParameter (t.parameterIndex.load (relaxed)); p != nullptr && p->getModulation() == &t)
            p->setModulation (nullptr);
}

void ModMatrix::readSlotTarget (int slot) noexcept
{
    if (blockOf (slot) >= processor.getNumDataBlocks())
        return;
    ParameterUuid uuid;
    size_t size = 0;
    // A block being written keeps the target of the last read until the next sub-block.
    if (auto* block = processor.getDataBlock (blockOf (slot));
        block != nullptr && block->tryReadSharedCopy (uuid.data(), uuid.size(), size))
        slotTargets[(size_t) slot] = size == uuid.size() ? uuid : ParameterUuid {};
}

void ModMatrix::addSlot (int slot, int s, int c, const BaseParameter& parameter) noexcept
{
    const int32_t index = parameter.getIndex();
    ModulationTarget* target = nullptr;
    for (auto& t : targets)
        if (t.parameterIndex.load (relaxed) == index)
        {
            target = &t;
            break;
        }
    if (target == nullptr)
        for (auto& t : targets)
            if (t.parameterIndex.load (relaxed) < 0)
            {
                target = &t;
                break;
            }
    if (target == nullptr)
        return;

    const int n = target->count.load (relaxed);
    if (n >= ModulationTarget::maxEntries)
        return;

    const float depth = routingParams.smoothedNormalised (depthOf (slot));
    target->entries[n].set (s < 1 ? &constantOne : &values[(size_t) s],
                            c < 1 ? &constantOne : &values[(size_t) c],
                            2.0f * depth - 1.0f, s, c, slot);
    target->count.store (n + 1, relaxed);

    if (target->parameterIndex.load (relaxed) != index)
    {
        target->parameterIndex.store (index, relaxed);
        processor.getParameter (index)->setModulation (target);
    }

    if (s > 0)
        inUse[(size_t) s].store (true, relaxed);
    if (c > 0)
        inUse[(size_t) c].store (true, relaxed);
}

void ModMatrix::update() noexcept
{
    // The routing stands while nothing it is built from has moved: the parameter reads and
    // the slots' target blocks (whose writes move the change count too), as long as the
    // last build read no modulated parameter. A block read that met a write under way kept
    // the last target: the write's end moves the count, and the next update builds again.
    // The filter envelope knobs only decide whether the envelopes run, so a moving knob
    // costs a look at the two of them, not a build. While the count stands where both
    // began, neither needs a look.
    if (routingParams.getReadChanges() != standingAt && lookAgain())
        return;
#if ZARVO_CHECK_KEPT_READS
    checkStandingRouting();
#endif
}

bool ModMatrix::lookAgain() noexcept
{
    const bool build = ! builtRouting.holds (routingParams);
    if (build)
        buildRouting();
    else if (! filterEnvelopeReads.holds (routingParams))
        readFilterEnvelopeUse();
    const uint64_t changes = routingParams.getReadChanges();
    standingAt = builtRouting.beganAt (changes) && filterEnvelopeReads.beganAt (changes) ? changes : ~uint64_t {};
    return build;
}

void ModMatrix::buildRouting() noexcept
{
    const auto reads = ReadStamp::start (routingParams);
    rebuild();
    builtRouting.finish (routingParams, reads);
    // Read after the build, with the modulation it aimed at the knobs.
    readFilterEnvelopeUse();
}

void ModMatrix::readFilterEnvelopeUse() noexcept
{
    const auto reads = ReadStamp::start (routingParams);
    filterEnvelopeUsed = filterEnvelopeKnobsAwayFromCentre();
    filterEnvelopeReads.finish (routingParams, reads);
    useFilterEnvelopes();
}

bool ModMatrix::filterEnvelopeKnobsAwayFromCentre() const noexcept
{
    return routingParams.modulatedNormalised (Param::flt1Envelope) != 0.5f
           || routingParams.modulatedNormalised (Param::flt2Envelope) != 0.5f;
}

void ModMatrix::useFilterEnvelopes() noexcept
{
    // A filter envelope knob away from its centre needs both envelopes: either filter may
    // take either one as its source. With the matrix off, only what the slots use runs.
    for (int e : { (int) ModSource::env1, (int) ModSource::env2 })
        inUse[(size_t) e].store (slotsUse[(size_t) e] || (routingPowered && filterEnvelopeUsed), relaxed);
}

#if ZARVO_CHECK_KEPT_READS
/** The routing as the voices and the editor read it, in plain values. */
struct ModMatrix::RoutingCopy
{
    struct Entry
    {
        const void* source = nullptr;
        const void* control = nullptr;
        float amount = 0.0f;
        int32_t sourceIndex = 0, controlIndex = 0, slot = 0;

        auto fields() const noexcept { return std::tie (source, control, amount, sourceIndex, controlIndex, slot); }
    };

    std::array<int32_t, numSlots> parameterIndex {}, count {};
    std::array<std::array<Entry, ModulationTarget::maxEntries>, numSlots> entries {};
    std::array<bool, numSources> inUse {};

    bool operator== (const RoutingCopy& other) const noexcept
    {
        if (parameterIndex != other.parameterIndex || count != other.count || inUse != other.inUse)
            return false;
        for (size_t t = 0; t < entries.size(); ++t)
            for (int i = 0; i < count[t]; ++i)
                if (entries[t][(size_t) i].fields() != other.entries[t][(size_t) i].fields())
                    return false;
        return true;
    }
};

void ModMatrix::copyRouting (RoutingCopy& copy) const noexcept
{
    for (size_t t = 0; t < targets.size(); ++t)
    {
        copy.parameterIndex[t] = targets[t].parameterIndex.load (relaxed);
        copy.count[t] = std::clamp (targets[t].count.load (relaxed), 0, ModulationTarget::maxEntries);
        for (int i = 0; i < copy.count[t]; ++i)
        {
            const auto& e = targets[t].entries[i];
            copy.entries[t][(size_t) i] = { e.source.load (relaxed), e.control.load (relaxed), e.amount.load (relaxed),
                                           e.sourceIndex.load (relaxed), e.controlIndex.load (relaxed), e.slot.load (relaxed) };
        }
    }
    for (size_t s = 0; s < inUse.size(); ++s)
        copy.inUse[s] = inUse[s].load (relaxed);
}

void ModMatrix::checkStandingRouting() noexcept
{
    // A build from the same reads gives the same routing and moves no count.
    copyRouting (*standingRouting);
    rebuild();
    useFilterEnvelopes();
    copyRouting (*freshRouting);
    // A value or block stored by another thread moves the stamps once its write is done.
    if (! (*freshRouting == *standingRouting) && routingParams.noWriteUnderWay() && builtRouting.holds (routingParams))
        keptReadWentStale();
    if (filterEnvelopeKnobsAwayFromCentre() != filterEnvelopeUsed && routingParams.noWriteUnderWay()
        && filterEnvelopeReads.holds (routingParams))
        keptReadWentStale();
}
#endif

void ModMatrix::rebuild() noexcept
{
    // A parameter routed before and after keeps its target: only a parameter whose target
    // changes moves the change count (see BaseParameter::setModulation).
    std::array<int32_t, numSlots> routedBefore;
    for (size_t t = 0; t < targets.size(); ++t)
    {
        routedBefore[t] = targets[t].parameterIndex.load (relaxed);
        targets[t].count.store (0, relaxed);
        targets[t].parameterIndex.store (-1, relaxed);
    }

    addPoweredSlots();

    for (size_t t = 0; t < targets.size(); ++t)
        if (auto* p = processor.getParameter (routedBefore[t]);
            p != nullptr && p->getModulation() == &targets[t] && targets[t].parameterIndex.load (relaxed) != routedBefore[t])
            p->setModulation (nullptr);
}

void ModMatrix::addPoweredSlots() noexcept
{
    routingPowered = routingParams.isOn (Param::modMtxPower);

    for (auto& f : inUse)
        f.store (false, relaxed);
    slotsUse = {};
    if (! routingPowered)
        return;

    for (int i = 0; i < numSlots; ++i)
    {
        if (! routingParams.isOn (powerOf (i)))
            continue;

        const int s = routingParams.integer (sourceOf (i));
        const int c = routingParams.integer (controlOf (i));
        if (s >= numSources || c >= numSources || (s < 1 && c < 1))
            continue;

        // Only a slot that can modulate needs its target: the others cost no block read.
        readSlotTarget (i);

        const auto& uuid = slotTargets[(size_t) i];
        if (isZero (uuid))
            continue;
        if (const auto* parameter = processor.findParameterById (uuid))
            addSlot (i, s, c, *parameter);
    }

    inUse[ModSource::ampEnv].store (true, relaxed);
    for (int e : { (int) ModSource::env1, (int) ModSource::env2 })
        slotsUse[(size_t) e] = inUse[(size_t) e].load (relaxed);
}

const ModulationTarget* ModMatrix::findSlotByTarget (int parameterIndex) const noexcept
{
    if (parameterIndex < 0)
        return nullptr;
    for (auto& t : targets)
        if (t.parameterIndex.load (relaxed) == parameterIndex)
            return &t;
    return nullptr;
}

//==============================================================================
ParameterUuid ModMatrix::readBlockTarget (int slot) const
{
    ParameterUuid uuid {};
    if (blockOf (slot) >= processor.getNumDataBlocks())
        return uuid;
    // Through the shared copy: a host's thread may be loading a state into the block.
    if (auto* block = processor.getDataBlock (blockOf (slot)); block != nullptr && block->readSharedCopy (uuid.data(), uuid.size()) != uuid.size())
        uuid = {};
    return uuid;
}

void ModMatrix::writeBlockTarget (int slot, const ParameterUuid& uuid)
{
    if (blockOf (slot) >= processor.getNumDataBlocks())
        return;
    if (auto* block = processor.getDataBlock (blockOf (slot)))
    {
        block->replaceData (uuid.data(), uuid.size());
        block->triggerAsyncUpdate();
    }
}

void ModMatrix::pushUndoStep()
{
    if (auto* undo = processor.getUndoStack())
        undo->add (std::make_unique<GroupUndoItem> (processor, matrixGroup));
}

void ModMatrix::addModulation (int parameterIndex, int source)
{
    auto* target = processor.getParameter (parameterIndex);
    if (target == nullptr)
        return;

    int slot = -1;
    for (int i = 0; i < numSlots && slot < 0; ++i)
    {
        const bool hasSource = params.integer (sourceOf (i)) > 0 || params.integer (controlOf (i)) > 0;
        if (! (hasSource && ! isZero (readBlockTarget (i))))
            slot = i;
    }
    if (slot < 0)
        return;

    pushUndoStep();
    processor.getParameter (sourceOf (slot))->setValue ((float) source);
    writeBlockTarget (slot, target->getUuid());

    // The first depth moves the parameter away from where it stands, downwards when up would
    // pass the top; a switch gets the whole range.
    const float v = target->getNormalisedValue (false, false);
    const bool isSwitch = target->getCurve() == ParameterCurve::Stepped && target->getMaximum() <= 1.0f;
    const float d = isSwitch ? 1.0f : 0.15f;
    const float amount = v + d > 1.0f ? -d : d;
    auto* depth = processor.getParameter (depthOf (slot));
    const float percent = amount * 100.0f;
    if (depth->getValue (false, false) != percent)
        depth->setValue (percent);
}

void ModMatrix::clearModulations (int parameterIndex)
{
    auto* target = processor.getParameter (parameterIndex);
    pushUndoStep();
    if (target == nullptr)
        return;

    for (int i = 0; i < numSlots; ++i)
    {
        if (readBlockTarget (i) != target->getUuid())
            continue;
        for (int32_t index : { sourceOf (i), controlOf (i) })
        {
            auto* p = processor.getParameter (index);
            if (p->getValue (false, false) != 0.0f)
                p->setValue (0.0f);
        }
        auto* depth = processor.getParameter (depthOf (i));
        depth->setValue (depth->denormalise (0.5f));
        auto* power = processor.getParameter (powerOf (i));
        power->setValue (power->denormalise (1.0f));
        writeBlockTarget (i, ParameterUuid {});
    }
}

void ModMatrix::setModulationsEnabled (int parameterIndex, bool enable)
{
    auto* target = processor.getParameter (parameterIndex);
    pushUndoStep();
    if (target == nullptr)
        return;

    for (int i = 0; i < numSlots; ++i)
    {
        const bool hasSource = params.integer (sourceOf (i)) > 0 || params.integer (controlOf (i)) > 0;
        if (hasSource && readBlockTarget (i) == target->getUuid())
            processor.getParameter (powerOf (i))->setValue (enable ? 1.0f : 0.0f);
    }
}

ModSlotList ModMatrix::findSlotsAimedAt (int parameterIndex)
{
    ModSlotList list;
    ModSlotIterator slots (processor, *this, parameterIndex);
    for (int slot = slots.next(); slot >= 0 && list.count < ModSlotList::capacity; slot = slots.next())
        list.slots[(size_t) list.count++] = slot;
    return list;
}

//==============================================================================
ModSlotIterator::ModSlotIterator (BaseProcessor& p, ModMatrix& m, int index)
    : processor (p), params (p), matrix (m), parameterIndex (index)
{
    if (auto* parameter = processor.getParameter (index))
        uuid = parameter->getUuid();
}

int ModSlotIterator::next()
{
    if (isZero (uuid))
    {
        position = ModMatrix::numSlots;
        return -1;
    }

    while (position < ModMatrix::numSlots)
    {
        const int slot = position++;
        const float s = params.raw (sourceOf (slot));
        const float c = params.raw (controlOf (slot));
        if (! (s < (float) ModMatrix::numSources && c < (float) ModMatrix::numSources && (s > 0.0f || c > 0.0f)))
            continue;

        // Through the shared copy: a host's thread may be loading a state into the block.
        ParameterUuid target {};
        if (blockOf (slot) < processor.getNumDataBlocks())
            if (auto* block = processor.getDataBlock (blockOf (slot)); block == nullptr || block->readSharedCopy (target.data(), target.size()) != target.size())
                target = {};
        if (! isZero (target) && target == uuid)
            return slot;
    }
    return -1;
}

} // namespace zarvo
