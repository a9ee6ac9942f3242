#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace zarvo
{

class BaseParameter;
class BaseProcessor;
class DataBlock;

/** Turns the parameters and data blocks of the whole state, or of one parameter group, into
    the state XML (the element "plugin"), reads such an element back, and resets the same
    items to their defaults.

    Everything read from outside is checked before anything changes: a refused element leaves
    the state exactly as it was, and an entry that is unusable (a value that is not a finite
    number, block data of the wrong size or layout) counts as missing, so its item gets its
    default. The noise sample and its file reference load as a pair (both read, both kept or
    both to their defaults), and a sample that cannot play keeps no reference. */
class StateSerializer
{
public:
    /** An empty group path means the whole state. */
    StateSerializer (BaseProcessor& processor, const juce::String& groupPath);

    void setGroupPath (const juce::String& path);
    const juce::String& getGroupPath() const noexcept { return groupPath; }

    void setNoParameters (bool shouldEnumerateNone) noexcept { noParameters = shouldEnumerateNone; }
    void setNoBlocks (bool shouldEnumerateNone) noexcept { noBlocks = shouldEnumerateNone; }
    void addExcludedParameter (int index) { excludedParameters.push_back (index); }
    void clearExcludedParameters() { excludedParameters.clear(); }
    /** The live item `from` is stored in, and read from, the XML under the identity of `to`. */
    void setParameterRemap (int from, int to) { parameterRemap[from] = to; }
    void setBlockRemap (int from, int to) { blockRemap[from] = to; }
    void clearRemaps() { parameterRemap.clear(); blockRemap.clear(); }

    //==============================================================================
    int getParameterCount() const;
    /** The i-th enumerated parameter, or null. */
    BaseParameter* getParameter (int i) const;
    int getBlockCount() const;
    /** The i-th enumerated block, or null. */
    DataBlock* getBlock (int i) const;

    //==============================================================================
    /** Adds the identity attributes and the "parameters" and "blocks" children (and the
        "midimap" child when asked). Nothing for a null element. */
    void writeXml (juce::XmlElement* element, bool withMidiMap) const;

    /** Applies an element; false (and nothing changed) when it is not one of our own. */
    bool readXml (const juce::XmlElement* element, bool withMidiMap);

    /** Every enumerated, unlocked item back to its default. */
    void resetToDefaults();

    /** The compressed file forms around writeXml and readXml. */
    bool saveToFile (const juce::File& file, bool withMidiMap) const;
    bool loadFromFile (const juce::File& file, bool withMidiMap);

    //==============================================================================
    /** True when bytes are acceptable content for the block: the block's own size for a
        fixed layout, a consistent sample record within bounds for the noise sample. */
    static bool isAcceptableBlockData (const DataBlock& block, const void* data, size_t size);

    /** Decodes the "data" text of a block entry ("<byte count>.<characters>"), starting from
        the block's current bytes. False when the text has no full stop (the data stays as it
        is) or declares a byte count that is not a plain number within maxBytes, or one far
        beyond what the current content and the characters can fill. */
    static bool decodeBlockText (const juce::String& text, const juce::MemoryBlock& current,
                                 juce::MemoryBlock& result, size_t maxBytes);

private:
    /** What readXml reads from an element: each change checked, none applied yet. */
    struct PendingChanges;
    void readParameterChanges (const juce::XmlElement& element, PendingChanges& changes) const;
    void readBlockChanges (const juce::XmlElement& element, PendingChanges& changes) const;
    /** Parameters first, then blocks, then the MIDI map. */
    void applyChanges (PendingChanges& changes);

    void findGroupItems();
    /** How many items of a kind (total in all) the state enumerates: all of them, the group's
        members, or none when none is set. */
    int itemCount (bool none, int total, const std::vector<int>& members) const noexcept;
    /** The number of the i-th item the state enumerates, or -1: in a whole state item i
        itself, in a group's state the group's i-th member, when it is an item and not
        excluded. */
    int itemAt (int i, bool none, int total, const std::vector<int>& members,
                const std::vector<int>& excluded) const noexcept;
    juce::String parameterIdentity (const BaseParameter& parameter) const;
    juce::String blockIdentity (const DataBlock& block) const;

    BaseProcessor& processor;
    juce::String groupPath;
    bool noParameters = false, noBlocks = false;
    std::vector<int> excludedParameters;
    std::map<int, int> blockRemap, parameterRemap;

    // The group's own parameter indices and block types, in ascending order.
    bool groupExists = false;
    std::vector<int> groupParameters, groupBlocks;
};

} // namespace zarvo
