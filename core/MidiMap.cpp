#include "core/MidiMap.h"

#include "core/BaseProcessor.h"
#include "core/StateSerializer.h"
#include "core/XmlLookup.h"

namespace zarvo
{

namespace
{
    constexpr auto relaxed = std::memory_order_relaxed;
}

MidiMap::MidiMap (BaseProcessor& p) : processor (p)
{
    for (auto& slot : slots)
        slot.store (-1, relaxed);
}

bool MidiMap::isParameterIndex (int index) const noexcept
{
    return index >= 0 && index < processor.getNumParameters();
}

void MidiMap::handleController (int controller, float value) noexcept
{
    if (controller < 0 || controller >= numControllers)
        return;

    const int target = learnTarget.load (relaxed);
    if (isParameterIndex (target))
    {
        // The parameter that owned this controller loses all its controllers; the one being
        // learned keeps any it already had.
        const int previous = slots[(size_t) controller].load (relaxed);
        if (previous >= 0)
            for (auto& slot : slots)
                if (slot.load (relaxed) == previous)
                    slot.store (-1, relaxed);
        slots[(size_t) controller].store (target, relaxed);
        learnTarget.store (-1, relaxed);
    }

    const int index = slots[(size_t) controller].load (relaxed);
    if (! isParameterIndex (index))
        return;

    // The value changes here, on the audio thread; the host hears of it as one gesture of its
    // own, which the message thread sends (hosts ignore gestures from other threads). The
    // parameter's own gesture state (a user may be dragging it right now) and the undo
    // history are left alone, and the change notification goes through the message thread.
    auto* parameter = processor.getParameter (index);
    parameter->setValueFromAudioThread (parameter->denormalise (value));
    if (const int hostIndex = parameter->getHostIndex(); hostIndex >= 0)
        processor.handOverHostGesture (hostIndex, parameter->normalise (parameter->getCurrentValue()));

    statusHint.store (index, relaxed);
}

void MidiMap::setLearnTarget (int parameterIndex, bool enable) noexcept
{
    learnTarget.store (enable ? parameterIndex : -1, relaxed);
}

int MidiMap::findController (int parameterIndex) const noexcept
{
    for (int c = 0; c < numControllers; ++c)
        if (slots[(size_t) c].load (relaxed) == parameterIndex)
            return c;
    return -1;
}

int MidiMap::getSlot (int controller) const noexcept
{
    if (controller < 0 || controller >= numControllers)
        return -1;
    return slots[(size_t) controller].load (relaxed);
}

void MidiMap::unmapParameter (int parameterIndex) noexcept
{
    for (auto& slot : slots)
        if (slot.load (relaxed) == parameterIndex)
            slot.store (-1, relaxed);
}

void MidiMap::clear() noexcept
{
    for (auto& slot : slots)
        slot.store (-1, relaxed);
}

void MidiMap::setSlots (const Slots& newSlots) noexcept
{
    for (size_t c = 0; c < slots.size(); ++c)
        slots[c].store (isParameterIndex (newSlots[c]) ? newSlots[c] : -1, relaxed);
}

//==============================================================================
void MidiMap::writeXml (juce::XmlElement& element) const
{
    auto* map = element.createNewChildElement ("midimap");
    for (int c = 0; c < numControllers; ++c)
    {
        auto* controller = map->createNewChildElement ("controller");
        controller->setAttribute ("cc", c);
        const int index = slots[(size_t) c].load (relaxed);
        controller->setAttribute ("parameter", isParameterIndex (index) ? processor.getParameter (index)->getUuidText()
                                                                        : juce::String());
    }
}

MidiMap::Slots MidiMap::parseXml (const juce::XmlElement& element) const
{
    Slots result;
    result.fill (-1);

    const auto* map = findChildIgnoringCase (element, "midimap");
    if (map == nullptr)
        return result;

    // The first entry of each controller number counts; the number must be written plainly.
    std::array<const juce::XmlElement*, numControllers> entries {};
    for (auto* entry : map->getChildIterator())
    {
        const auto cc = entry->getStringAttribute ("cc");
        if (cc.isEmpty() || cc.length() > 3 || ! cc.containsOnly ("0123456789"))
            continue;
        const int c = cc.getIntValue();
        if (c < numControllers && juce::String (c) == cc && entries[(size_t) c] == nullptr)
            entries[(size_t) c] = entry;
    }

    for (int c = 0; c < numControllers; ++c)
    {
        const auto* entry = entries[(size_t) c];
        if (entry == nullptr)
            continue;
        const auto text = entry->getStringAttribute ("parameter");
        if (text.isEmpty())
            continue;
        if (const auto* parameter = processor.findParameterById (parseUuid (text.toRawUTF8())))
            result[(size_t) c] = parameter->getIndex();
    }
    return result;
}

void MidiMap::readXml (const juce::XmlElement& element)
{
    setSlots (parseXml (element));
}

bool MidiMap::saveToFile (const juce::File& file)
{
    // Nothing installs the data folder the chooser starts in: the first save makes it.
    if (file != juce::File())
        file.getParentDirectory().createDirectory();
    StateSerializer serializer (processor, {});
    serializer.setNoParameters (true);
    serializer.setNoBlocks (true);
    return serializer.saveToFile (file, true);
}

bool MidiMap::loadFromFile (const juce::File& file)
{
    StateSerializer serializer (processor, {});
    serializer.setNoParameters (true);
    serializer.setNoBlocks (true);
    return serializer.loadFromFile (file, true);
}

} // namespace zarvo
