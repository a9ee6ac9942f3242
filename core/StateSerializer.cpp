#include "core/StateSerializer.h"

#include "core/BaseProcessor.h"
#include "core/BlockIds.h"
#include "core/ChunkFile.h"
#include "core/DataFolder.h"
#include "core/MidiMap.h"
#include "core/NumberText.h"
#include "core/SampleLimit.h"
#include "core/WavReader.h"
#include "core/XmlChunk.h"
#include "core/XmlLookup.h"
#include "dsp/LittleEndian.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>

namespace zarvo
{

namespace
{
    /** The first child of each "id", so every lookup is one hash probe. */
    std::unordered_map<std::string, const juce::XmlElement*> entriesById (const juce::XmlElement* list)
    {
        std::unordered_map<std::string, const juce::XmlElement*> entries;
        if (list != nullptr)
            for (auto* child : list->getChildIterator())
                if (auto* id = child->getStringAttribute ("id").toRawUTF8(); *id != 0)
                    entries.emplace (id, child);
        return entries;
    }

    const juce::XmlElement* findEntry (const std::unordered_map<std::string, const juce::XmlElement*>& entries,
                                       const juce::String& id)
    {
        const auto found = entries.find (id.toStdString());
        return found != entries.end() ? found->second : nullptr;
    }

    float floatAt (const void* data, size_t floatIndex)
    {
        return readLittleEndianFloat (static_cast<const uint8_t*> (data) + 4 * floatIndex);
    }

    /** The noise-sample record: rate, frame count n, n left and n right floats, within what a
        stored sound of ours holds (a WAV file's 32-bit rate, values within
        largestSampleValue). Fewer than 8 bytes hold no sample. */
    bool isConsistentNoiseSample (const void* data, size_t size)
    {
        if (size < 8)
            return true;
        const float rate = floatAt (data, 0), frames = floatAt (data, 1);
        if (! (rate >= 0.0f && rate <= highestSampleFileRate) || ! std::isfinite (frames) || frames < 0.0f
            || frames != std::floor (frames) || (double) frames > (double) maxSampleFrames)
            return false;
        const auto n = (size_t) frames;
        if (size != noiseSampleRecordBytes ((int64_t) n))
            return false;
        // Values beyond what our writer stores (or not numbers) are no sample of ours, and
        // would play far too loud.
        for (size_t i = 2; i < 2 * n + 2; ++i)
            if (! (std::abs (floatAt (data, i)) <= largestSampleValue))
                return false;
        return true;
    }

    constexpr size_t noiseSampleLimit = (size_t) noiseSampleRecordBytes (maxSampleFrames);

    // A state holding the longest sample must load again: its "data" text (the byte count, a
    // full stop and a character per six bits) leaves room within the chunk cap for everything
    // else a state holds, which takes well under 1 MiB (the plug-in's largest-state test
    // measures it).
    constexpr uint64_t largestNoiseSampleText = 10 + (noiseSampleLimit * 8 + 5) / 6 + 3;
    static_assert (largestNoiseSampleText + 16u * 1024u * 1024u <= XmlChunk::maxBytes,
                   "a state with the longest sample would not load");

    /** A block's "data" character values, as the framework decodes them: characters '+'
        to 'z' carry six bits each (some of them 0), all others are skipped. */
    constexpr int8_t decodingTable[] = {
        63, 0,  0,  0,  0,  53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 0,  0,  0,  0,  0,  0,  0,  1,  2,  3,  4,  5,
        6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 0,  0,  0,  0,  0,  0,
        27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52
    };

    /** A loaded parameter value: the entry's number, 0 without one, the default when it is
        not finite (as a float). */
    float valueOfEntry (const juce::XmlElement& entry, const BaseParameter& parameter)
    {
        const float value = (float) parseNumber (entry.getStringAttribute ("value"));
        return std::isfinite (value) ? value : parameter.getDefaultValue();
    }

    /** What a read does to one block: new content, its default, or (neither) nothing. */
    struct BlockChange { DataBlock* block; std::optional<juce::MemoryBlock> data; bool useDefault; };

    BlockChange* findChange (std::vector<BlockChange>& changes, int type)
    {
        const auto found = std::find_if (changes.begin(), changes.end(), [type] (const BlockChange& change) {
            return change.block->getType() == type;
        });
        return found != changes.end() ? &*found : nullptr;
    }

    /** The noise sample and the name of its file come from one place: both from the read,
        both as they were, or both back to their defaults (when either entry is refused or
        missing); and a sample that cannot play takes no name. So the name shown and saved is
        that of the sample that plays, or none while white noise plays. */
    void pairNoiseSampleWithItsName (std::vector<BlockChange>& changes)
    {
        auto* sample = findChange (changes, Block::noiseSample);
        auto* name = findChange (changes, Block::noiseSampleFile);
        if (sample == nullptr || name == nullptr)
            return;

        if (sample->useDefault || name->useDefault)
        {
            sample->useDefault = name->useDefault = true;
            return;
        }
        if (sample->data.has_value() != name->data.has_value())
        {
            // One entry without its byte count keeps its block, so the other keeps its own.
            sample->data.reset();
            name->data.reset();
        }
        const auto& result = sample->data.has_value() ? *sample->data : sample->block->getData();
        if (playableNoiseSampleFrames (static_cast<const unsigned char*> (result.getData()), result.getSize()) == 0)
        {
            name->data.reset();
            name->useDefault = true;
        }
    }

    /** Applies the read blocks. */
    void applyBlockChanges (std::vector<BlockChange>& changes)
    {
        pairNoiseSampleWithItsName (changes);
        for (auto& change : changes)
        {
            if (change.useDefault)
                change.block->restoreDefault();
            else if (change.data.has_value())
                change.block->replaceData (change.data->getData(), change.data->getSize());
            change.block->triggerAsyncUpdate();
        }
    }
}

//==============================================================================
StateSerializer::StateSerializer (BaseProcessor& p, const juce::String& path) : processor (p)
{
    setGroupPath (path);
}

void StateSerializer::setGroupPath (const juce::String& path)
{
    groupPath = path;
    findGroupItems();
}

// A group holds the items whose own path is exactly the group's (not those of its
// sub-groups), in ascending index and type order.
void StateSerializer::findGroupItems()
{
    groupParameters.clear();
    groupBlocks.clear();
    groupExists = false;
    if (groupPath.isEmpty())
        return;

    const auto& registry = static_cast<const BaseProcessor&> (processor).getGroupRegistry();
    if (const auto* group = registry.findGroup (groupPath, false))
    {
        groupExists = true;
        groupParameters = group->parameters;
        groupBlocks = group->blocks;
    }
}

int StateSerializer::itemCount (bool none, int total, const std::vector<int>& members) const noexcept
{
    if (none)
        return 0;
    return groupPath.isEmpty() ? total : (int) members.size();
}

int StateSerializer::itemAt (int i, bool none, int total, const std::vector<int>& members,
                             const std::vector<int>& excluded) const noexcept
{
    if (none || i < 0)
        return -1;
    if (groupPath.isEmpty())
        return i < total ? i : -1;

    if (! groupExists || i >= (int) members.size())
        return -1;
    const int item = members[(size_t) i];
    if (item < 0 || item >= total || std::find (excluded.begin(), excluded.end(), item) != excluded.end())
        return -1;
    return item;
}

int StateSerializer::getParameterCount() const
{
    return itemCount (noParameters, processor.getNumParameters(), groupParameters);
}

BaseParameter* StateSerializer::getParameter (int i) const
{
    const int index = itemAt (i, noParameters, processor.getNumParameters(), groupParameters, excludedParameters);
    return index >= 0 ? processor.getParameter (index) : nullptr;
}

int StateSerializer::getBlockCount() const
{
    return itemCount (noBlocks, processor.getNumDataBlocks(), groupBlocks);
}

DataBlock* StateSerializer::getBlock (int i) const
{
    // Blocks are never excluded.
    const int type = itemAt (i, noBlocks, processor.getNumDataBlocks(), groupBlocks, {});
    return type >= 0 ? processor.getDataBlock (type) : nullptr;
}

juce::String StateSerializer::parameterIdentity (const BaseParameter& parameter) const
{
    if (const auto found = parameterRemap.find (parameter.getIndex()); found != parameterRemap.end())
        if (found->second >= 0 && found->second < processor.getNumParameters())
            return processor.getParameter (found->second)->getUuidText();
    return parameter.getUuidText();
}

juce::String StateSerializer::blockIdentity (const DataBlock& block) const
{
    if (const auto found = blockRemap.find (block.getType()); found != blockRemap.end())
        if (found->second >= 0 && found->second < processor.getNumDataBlocks())
            return processor.getDataBlock (found->second)->getUuidText();
    return block.getUuidText();
}

//==============================================================================
void StateSerializer::writeXml (juce::XmlElement* element, bool withMidiMap) const
{
    if (element == nullptr)
        return;

    StateIdentity::write (*element);

    auto parameters = std::make_unique<juce::XmlElement> ("parameters");
    for (int i = getParameterCount(); --i >= 0;)
    {
        if (const auto* parameter = getParameter (i))
        {
            auto* entry = new juce::XmlElement ("parameter");
            entry->setAttribute ("id", parameterIdentity (*parameter));
            entry->setAttribute ("value", formatStateNumber (parameter->getCurrentValue()));
            parameters->insertChildElement (entry, 0);
        }
    }
    element->addChildElement (parameters.release());

    auto blocks = std::make_unique<juce::XmlElement> ("blocks");
    for (int i = 0; i < getBlockCount(); ++i)
    {
        if (const auto* block = getBlock (i))
        {
            auto* entry = new juce::XmlElement ("block");
            entry->setAttribute ("id", blockIdentity (*block));
            entry->setAttribute ("size", (int) block->getData().getSize());
            entry->setAttribute ("data", block->getData().toBase64Encoding());
            blocks->insertChildElement (entry, 0);
        }
    }
    element->addChildElement (blocks.release());

    if (withMidiMap)
        processor.getMidiMap().writeXml (*element);
}

/** What a read element changes, every part of it read and checked before any is applied. */
struct StateSerializer::PendingChanges
{
    struct ParameterChange { BaseParameter* parameter; float value; };
    std::vector<ParameterChange> parameters;
    std::vector<BlockChange> blocks;
    std::optional<MidiMap::Slots> midiSlots;
};

bool StateSerializer::readXml (const juce::XmlElement* element, bool withMidiMap)
{
    if (element == nullptr || ! element->getTagName().equalsIgnoreCase ("plugin") || ! StateIdentity::matches (*element))
        return false;

    // Everything is read and checked first and applied afterwards, so a failure while reading
    // (even running out of memory on a huge block) leaves the state as it was.
    PendingChanges changes;
    readParameterChanges (*element, changes);
    readBlockChanges (*element, changes);
    if (withMidiMap)
        changes.midiSlots = processor.getMidiMap().parseXml (*element);

    applyChanges (changes);
    return true;
}

void StateSerializer::readParameterChanges (const juce::XmlElement& element, PendingChanges& changes) const
{
    const auto* list = findChildIgnoringCase (element, "parameters");
    if (list == nullptr)
        return;
    const auto entries = entriesById (list);
    for (int i = 0; i < getParameterCount(); ++i)
    {
        auto* parameter = getParameter (i);
        if (parameter == nullptr || parameter->isLocked())
            continue;
        const auto* entry = findEntry (entries, parameterIdentity (*parameter));
        changes.parameters.push_back ({ parameter, entry != nullptr ? valueOfEntry (*entry, *parameter)
                                                                    : parameter->getDefaultValue() });
    }
}

void StateSerializer::readBlockChanges (const juce::XmlElement& element, PendingChanges& changes) const
{
    const auto* list = findChildIgnoringCase (element, "blocks");
    if (list == nullptr)
        return;
    const auto entries = entriesById (list);
    for (int i = 0; i < getBlockCount(); ++i)
    {
        auto* block = getBlock (i);
        if (block == nullptr || block->isLocked())
            continue;

        const auto* entry = findEntry (entries, blockIdentity (*block));
        if (entry == nullptr)
        {
            changes.blocks.push_back ({ block, std::nullopt, true });
            continue;
        }

        // Without a byte count the data stays; content that does not fit the block counts
        // as missing.
        const auto limit = block->hasVariableSize() ? noiseSampleLimit : block->getData().getSize();
        juce::MemoryBlock decoded;
        const auto text = entry->getStringAttribute ("data");
        if (! text.containsChar ('.'))
            changes.blocks.push_back ({ block, std::nullopt, false });
        else if (decodeBlockText (text, block->getData(), decoded, limit)
                 && isAcceptableBlockData (*block, decoded.getData(), decoded.getSize()))
            changes.blocks.push_back ({ block, std::move (decoded), false });
        else
            changes.blocks.push_back ({ block, std::nullopt, true });
    }
}

void StateSerializer::applyChanges (PendingChanges& changes)
{
    for (auto& change : changes.parameters)
        change.parameter->setValueWithoutGlide (change.value);

    applyBlockChanges (changes.blocks);

    if (changes.midiSlots.has_value())
        processor.getMidiMap().setSlots (*changes.midiSlots);
}

void StateSerializer::resetToDefaults()
{
    for (int i = 0; i < getParameterCount(); ++i)
        if (auto* parameter = getParameter (i); parameter != nullptr && ! parameter->isLocked())
            parameter->setValueWithoutGlide (parameter->getDefaultValue());

    for (int i = 0; i < getBlockCount(); ++i)
        if (auto* block = getBlock (i); block != nullptr && ! block->isLocked())
        {
            block->restoreDefault();
            block->triggerAsyncUpdate();
        }
}

bool StateSerializer::saveToFile (const juce::File& file, bool withMidiMap) const
{
    juce::XmlElement element ("plugin");
    writeXml (&element, withMidiMap);
    return ChunkFile::saveCompressed (file, element);
}

bool StateSerializer::loadFromFile (const juce::File& file, bool withMidiMap)
{
    if (file == juce::File())
        return false;
    const auto element = ChunkFile::loadCompressed (file);
    return element != nullptr && readXml (element.get(), withMidiMap);
}

//==============================================================================
bool StateSerializer::isAcceptableBlockData (const DataBlock& block, const void* data, size_t size)
{
    if (size > 0 && data == nullptr)
        return false;
    if (! block.hasVariableSize())
        return size == block.getDefaultData().getSize();
    return size <= noiseSampleLimit && isConsistentNoiseSample (data, size);
}

bool StateSerializer::decodeBlockText (const juce::String& text, const juce::MemoryBlock& current,
                                       juce::MemoryBlock& result, size_t maxBytes)
{
    const int dot = text.indexOfChar ('.');
    if (dot < 0)
        return false;

    const auto count = text.substring (0, dot).trim();
    if (count.isEmpty() || ! count.containsOnly ("0123456789") || count.length() > 10)
        return false;
    const auto numBytes = (size_t) count.getLargeIntValue();
    if (numBytes > maxBytes)
        return false;

    // Bytes beyond the current content can only come from the characters: a count far
    // beyond what the text holds is refused before anything is allocated.
    const auto numChars = (size_t) (text.length() - dot - 1);
    if (numBytes > current.getSize() + numChars * 6 / 8 + 1)
        return false;

    // The decoded bits overwrite the current content from its start; bytes beyond the
    // current size start as 0.
    result.setSize (numBytes, true);
    result.copyFrom (current.getData(), 0, std::min (numBytes, current.getSize()));
    if (numBytes > current.getSize())
        std::memset (static_cast<uint8_t*> (result.getData()) + current.getSize(), 0, numBytes - current.getSize());

    auto* out = static_cast<uint8_t*> (result.getData());
    uint32_t bits = 0;
    int numBits = 0;
    size_t byte = 0;
    auto p = text.getCharPointer() + (dot + 1);
    while (byte < numBytes)
    {
        const auto c = (int) p.getAndAdvance() - 43;
        if (c == -43)
            break;
        if (c < 0 || c >= (int) sizeof (decodingTable))
            continue;
        bits |= (uint32_t) decodingTable[c] << numBits;
        numBits += 6;
        if (numBits >= 8)
        {
            out[byte++] = (uint8_t) bits;
            bits >>= 8;
            numBits -= 8;
        }
    }
    if (numBits > 0 && byte < numBytes)
    {
        const auto mask = (uint32_t) ((1u << numBits) - 1u);
        out[byte] = (uint8_t) ((out[byte] & ~mask) | (bits & mask));
    }
    return true;
}

} // namespace zarvo
