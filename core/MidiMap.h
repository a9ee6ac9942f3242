#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

namespace zarvo
{

class BaseProcessor;

/** Which MIDI controller drives which parameter: 128 controller slots, each a parameter
    index or -1, and the parameter waiting for MIDI learn.

    Controllers arrive on the audio thread; the slots and the learn target change on the
    message thread and in the host's state calls. They are relaxed atomics, and the controller
    path takes no lock, allocates nothing and never waits: it sets the value, and hands the
    host's gesture to the message thread through a lock-free queue (a full queue keeps the
    newest value of each parameter). It touches neither the undo history nor the editor:
    the editor picks up the parameter to show from the status hint on its own timer. */
class MidiMap
{
public:
    static constexpr int numControllers = 128;
    using Slots = std::array<int, numControllers>;

    explicit MidiMap (BaseProcessor& processor);

    /** Audio thread: completes a pending learn, then moves the mapped parameter; the host
        gets the change as a gesture from the message thread's next delivery. */
    void handleController (int controller, float value) noexcept;

    void setLearnTarget (int parameterIndex, bool enable) noexcept;
    int getLearnTarget() const noexcept { return learnTarget.load (std::memory_order_relaxed); }

    /** The lowest controller mapped to the parameter, or -1. */
    int findController (int parameterIndex) const noexcept;
    /** The parameter index in a controller's slot (-1 unmapped or out of range). */
    int getSlot (int controller) const noexcept;
    void unmapParameter (int parameterIndex) noexcept;
    /** Every slot unmapped; a pending learn stays. */
    void clear() noexcept;

    /** Appends the "midimap" child. */
    void writeXml (juce::XmlElement& element) const;
    /** Clears every slot, then fills them from the element's "midimap" child, if any. */
    void readXml (const juce::XmlElement& element);
    /** The slots an element describes, without applying them. */
    Slots parseXml (const juce::XmlElement& element) const;
    void setSlots (const Slots& newSlots) noexcept;

    /** MIDI-map files: false when the file was not written or did not load; a failed load
        changes nothing. A save makes the file's folder when it is missing. */
    bool saveToFile (const juce::File& file);
    bool loadFromFile (const juce::File& file);

    /** The parameter a controller moved last, for the status bar; -1 when nothing moved since
        the last call. */
    int takeStatusHint() noexcept { return statusHint.exchange (-1, std::memory_order_relaxed); }

private:
    bool isParameterIndex (int index) const noexcept;

    BaseProcessor& processor;
    std::array<std::atomic<int>, numControllers> slots;
    std::atomic<int> learnTarget { -1 };
    std::atomic<int> statusHint { -1 };

    JUCE_DECLARE_NON_COPYABLE (MidiMap)
};

} // namespace zarvo
