#pragma once

#include "engine/HarmonicCommandItems.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace zarvo
{

class HarmonicTable;

/** What the edit commands need from the panel whose table they change: a call before every
    change (the panel records its undo step there) and one after it (the panel writes the
    table back and refreshes). */
class HarmonicEditOwner
{
public:
    virtual ~HarmonicEditOwner() = default;
    virtual void beginEdit() = 0;
    virtual void endEdit() = 0;
};

/** The frame clipboard of the harmonic editors: one per process, shared by every panel of
    every plug-in instance, so a frame copied in one oscillator can be pasted into another
    instance or into the harmonic filter. Copies of fewer values leave the rest as it was.
    Message thread only (no lock). */
class FrameClipboard
{
public:
    static constexpr int capacity = 65536;

    static FrameClipboard& get() noexcept;

    /** Stores count values of each row (at most capacity); the rest keeps its content. */
    void copyFrom (const float* magnitudes, const float* phases, int count) noexcept;
    /** Writes count values of each row (at most capacity). */
    void pasteInto (float* magnitudes, float* phases, int count) const noexcept;

    bool isFilled() const noexcept { return filled; }
    /** Back to the start: all zero, not filled. */
    void clear() noexcept;

private:
    FrameClipboard() = default;

    std::array<float, capacity> magnitudes {};
    std::array<float, capacity> phases {};
    bool filled = false;
};

/** The harmonic editor's edit menu and what its items do to the selected frame of the panel's
    working table: key frame, copy and paste, the built-in shapes, the transforms, clearing, and
    WAV import. Every change is bracketed by the owner's beginEdit and endEdit, so it is one undo
    step.

    The transforms are repeatable: the panel's morph buttons run the last one chosen again,
    forwards (repeatForward) or backwards (repeatBackward); any other menu command ends that.

    Message thread only. The menu and the import's file chooser answer asynchronously; their
    callbacks do nothing once the list is gone. */
class CommandList
{
public:
    /** Menu item ids (also the values handleMenuResult takes). */
    enum MenuId
    {
        keyFrameId = 1,
        copyId,
        pasteId,
        loadSawId,
        loadSquareId,
        loadTriangleId,
        loadSineId,
        loadFlatId,
        smoothId,
        sharpenId,
        boostLowsId,
        boostHighsId,
        resonateId,
        saturateId,
        phasingId,
        maximizeId,
        shiftBinUpId,
        shiftBinDownId,
        shiftOctaveUpId,
        shiftOctaveDownId,
        randomizeMagnitudeId,
        randomizePhaseId,
        clearMagnitudeId,
        clearPhaseId,
        // Imports: single-frame ids are odd, all-frame ids even, in the order of their
        // smoothing (none, then 128 .. 2048 samples).
        importSingleId = 25,
        importAllId = 26,
        lastImportId = 36
    };

    /** The built-in shapes of the "Load" submenu. */
    enum Shape
    {
        saw,
        square,
        triangle,
        sine,
        flat
    };

    /** Indices into the transforms; lastCommand holds one of them, or noCommand. */
    enum Item
    {
        smoothItem,
        sharpenItem,
        boostLowsItem,
        boostHighsItem,
        resonateItem,
        saturateItem,
        phaseItem,
        shiftBinItem,
        shiftOctItem,
        randomMagnitudeItem,
        randomPhaseItem,
        itemCount
    };
    static constexpr int noCommand = -1;

    /** The owner outlives the list (the panel owns it). */
    explicit CommandList (HarmonicEditOwner& owner);
    ~CommandList();

    /** The table the commands change (not owned; null disables them) and its selected frame. */
    void setTarget (HarmonicTable* table, int frame) noexcept;
    HarmonicTable* getTable() const noexcept { return table; }
    int getFrame() const noexcept { return frame; }

    /** The edit menu for a table of that shape: ticks "Key Frame" when keyFrame, offers
        "Paste" when the clipboard is filled, "Resonate" and the all-frame imports only with
        several frames, the smoothed imports only for more than 1024 values per frame. */
    static juce::PopupMenu buildEditMenu (int frameCount, int valuesPerFrame, bool keyFrame);
    /** The menu for the current target (empty without a table). */
    juce::PopupMenu buildEditMenu() const;

    /** Shows the menu at the mouse; the chosen id goes to handleMenuResult. Nothing without
        a table. source: the component clicked (kept for the menu's placement). */
    void showEditMenu (juce::Component* source);

    /** Runs a menu id on the current target; ids below 1 (a dismissed menu) do nothing. The
        imports open a file chooser and change the table only once a file was chosen and
        imported. */
    void handleMenuResult (int id);

    /** The morph buttons: the last transform again, forwards or backwards (sharpening counts
        "forwards" as sharpening again). Nothing when no transform was chosen since the last
        other command. The frame is not made a key frame. */
    void repeatForward();
    void repeatBackward();

    /** Clears the frame and loads a built-in shape into it, as a key frame. */
    void loadShape (int shape);

    int getLastCommand() const noexcept { return lastCommand; }

    /** The import's smoothing (fft size, -1 for the default) for an import id, or 0 for any
        other id. */
    static int importFftSize (int id) noexcept;

private:
    void markKeyFrame();
    void runTransform (int item, bool inverse);
    void startImport (int id);
    void finishImport (const juce::File& file, int importFrame, int fftSize, bool allFrames);

    HarmonicEditOwner& owner;
    HarmonicTable* table = nullptr;
    int frame = 0;
    int lastCommand = noCommand;
    std::array<std::unique_ptr<CommandItem>, itemCount> items;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CommandList)
};

} // namespace zarvo
