/*
 * Keeps a process-wide clipboard for one frame of harmonics and builds and runs the edit menu that
 * changes one frame of a HarmonicTable. CommandList is pointed at a table and frame by setTarget,
 * which also points each transform item there. showEditMenu builds the menu and hands the chosen
 * id to handleMenuResult, which opens an edit with the owner's beginEdit before changing the frame
 * and calls endEdit after it. Transforms remember the last one run so repeatForward and
 * repeatBackward can run it again. Imports go through an asynchronous file chooser, and its
 * callback, finishImport, applies the result as one edit.
 */
#include "editor/HarmonicCommands.h"

#include "controls/UiEnvironment.h"
#include "engine/HarmonicTable.h"
#include "engine/HarmonicTableOperations.h"

#include <algorithm>
#include <filesystem>

namespace zarvo
{

//==============================================================================
FrameClipboard& FrameClipboard::get() noexcept
{
    // Static storage: half a megabyte of zeros that costs nothing until it is used.
    static FrameClipboard clipboard;
    // One instance shared by every CommandList, so a frame copied in one editor can be pasted in
    // another.
    return clipboard;
}

void FrameClipboard::copyFrom (const float* mags, const float* phs, int count) noexcept
{
    // The count is clamped to 0..capacity; with a null pointer nothing is copied and filled keeps
    // its old value.
    const int n = std::clamp (count, 0, capacity);
    if (mags == nullptr || phs == nullptr)
        return;
    std::copy_n (mags, n, magnitudes.begin());
    std::copy_n (phs, n, phases.begin());
    // Set only by a copy; the menu offers Paste only while it is true.
    filled = true;
}

void FrameClipboard::pasteInto (float* mags, float* phs, int count) const noexcept
{
    const int n = std::clamp (count, 0, capacity);
    if (mags == nullptr || phs == nullptr)
        return;
    // Only the first n values are written; values from an earlier, longer copy stay in the
    // clipboard.
    std::copy_n (magnitudes.begin(), n, mags);
    std::copy_n (phases.begin(), n, phs);
}

void FrameClipboard::clear() noexcept
{
    magnitudes.fill (0.0f);
    phases.fill (0.0f);
    // Clearing the filled flag takes Paste out of the menu again.
    filled = false;
}

//==============================================================================
CommandList::CommandList (HarmonicEditOwner& o) : owner (o)
{
    items[smoothItem] = std::make_unique<CommandSmooth>();
    // Sharpen uses a second smoother; its menu item runs it inverted.
    items[sharpenItem] = std::make_unique<CommandSmooth>();
    items[boostLowsItem] = std::make_unique<CommandBoostLows>();
    items[boostHighsItem] = std::make_unique<CommandBoostHighs>();
    items[resonateItem] = std::make_unique<CommandResonate>();
    items[saturateItem] = std::make_unique<CommandSaturate>();
    items[phaseItem] = std::make_unique<CommandPhase>();
    items[shiftBinItem] = std::make_unique<CommandShiftBin>();
    items[shiftOctItem] = std::make_unique<CommandShiftOct>();
    items[randomMagnitudeItem] = std::make_unique<CommandRndMag>();
    items[randomPhaseItem] = std::make_unique<CommandRndPhase>();
}

CommandList::~CommandList() = default;

void CommandList::setTarget (HarmonicTable* newTable, int newFrame) noexcept
{
    table = newTable;
    // The frame is clamped into the table's range, and is 0 when there is no table; every item
    // gets the same target.
    frame = newTable != nullptr ? std::clamp (newFrame, 0, newTable->getFrameCount() - 1) : 0;
    for (auto& item : items)
        item->setTarget (table, frame);
}

//==============================================================================
juce::PopupMenu CommandList::buildEditMenu (int frameCount, int valuesPerFrame, bool keyFrame)
{
    // More than one frame adds Resonate and Import All Frames; more than 1024 values per frame
    // adds the smoothed imports.
    const bool severalFrames = frameCount > 1;
    const bool large = valuesPerFrame > 1024;

    juce::PopupMenu load;
    load.addItem (loadSawId, "Saw");
    load.addItem (loadSquareId, "Square");
    load.addItem (loadTriangleId, "Triangle");
    load.addItem (loadSineId, "Sine");
    load.addItem (loadFlatId, "Flat");

    juce::PopupMenu menu;
    menu.addItem (keyFrameId, "Key Frame", true, keyFrame);
    menu.addItem (copyId, "Copy");
    if (FrameClipboard::get().isFilled())
        menu.addItem (pasteId, "Paste");
    menu.addSubMenu ("Load", load);
    menu.addSeparator();
    menu.addItem (smoothId, "Smooth");
    menu.addItem (sharpenId, "Sharpen");
    menu.addItem (boostLowsId, "Boost Lows");
    menu.addItem (boostHighsId, "Boost Highs");
    if (severalFrames)
        menu.addItem (resonateId, "Resonate");
    menu.addItem (saturateId, "Saturate");
    menu.addItem (phasingId, "Phasing");
    menu.addItem (maximizeId, "Maximize");
    menu.addSeparator();
    menu.addItem (shiftBinUpId, "Shift Bin Up");
    menu.addItem (shiftBinDownId, "Shift Bin Down");
    menu.addItem (shiftOctaveUpId, "Shift Octave Up");
    menu.addItem (shiftOctaveDownId, "Shift Octave Down");
    menu.addSeparator();
    menu.addItem (randomizeMagnitudeId, "Randomize Magnitude");
    menu.addItem (randomizePhaseId, "Randomize Phase");
    menu.addItem (clearMagnitudeId, "Clear Magnitude");
    menu.addItem (clearPhaseId, "Clear Phase");
    menu.addSeparator();

    auto addSmoothedImports = [&menu] (int firstId, const juce::String& prefix)
    {
        // Stepping by 2 keeps one kind of import: from importSingleId + 2 the labels read 128, 256
        // and so on, up to lastImportId.
        for (int id = firstId; id <= lastImportId; id += 2)
            menu.addItem (id, prefix + "(" + juce::String (importFftSize (id)) + " samples smoothing)...");
    };

    if (large)
        addSmoothedImports (importSingleId + 2, "Import ");
    // The unsmoothed item follows the smoothed ones and is renamed when they are shown.
    menu.addItem (importSingleId, large ? "Import (no smoothing)..." : "Import Single Frame...");
    if (severalFrames)
    {
        if (large)
            addSmoothedImports (importAllId + 2, "Import All Frames ");
        menu.addItem (importAllId, large ? "Import All Frames (no smoothing)..." : "Import All Frames...");
    }
    return menu;
}

juce::PopupMenu CommandList::buildEditMenu() const
{
    // No table, or a released one, gives an empty menu.
    if (table == nullptr || table->isReleased())
        return {};
    return buildEditMenu (table->getFrameCount(), table->getValuesPerFrame(), table->isKeyFrame (frame));
}

void CommandList::showEditMenu (juce::Component* source)
{
    juce::ignoreUnused (source);
    if (table == nullptr || table->isReleased())
        return;

    // The callback does nothing if this list was destroyed before the menu closed.
    juce::WeakReference<CommandList> alive (this);
    showPopupMenuAtMouse (buildEditMenu(), [alive] (int id)
    {
        if (auto* list = alive.get())
            list->handleMenuResult (id);
    });
}

//==============================================================================
void CommandList::markKeyFrame()
{
    // Re-blends the other frames around the new key frame first, so the change that follows
    // touches only this frame.
    table->setKeyFrame (frame, true);
}

// Records the item for repeats, opens the edit and marks the key frame; the caller closes the
// edit.
void CommandList::runTransform (int item, bool inverse)
{
    lastCommand = item;
    owner.beginEdit();
    markKeyFrame();
    if (inverse)
        items[(size_t) item]->applyInverse();
    else
        items[(size_t) item]->apply();
}

// The shape index is the id's offset from loadSawId, so the load ids must follow the saw, square,
// triangle, sine, flat order.
void CommandList::loadShape (int shape)
{
    if (table == nullptr || table->isReleased())
        return;

    owner.beginEdit();
    markKeyFrame();

    const int n = table->getValuesPerFrame() - 1;
    float* mag = table->getMagnitudes (frame);
    float* ph = table->getPhases (frame);
    // Magnitudes and phases are zeroed first, so Sine leaves only the first harmonic at 1 and each
    // fill starts from silence.
    std::fill_n (mag, n, 0.0f);
    std::fill_n (ph, n, 0.0f);

    switch (shape)
    {
        case saw:      fillSawSpectrum (mag, n); break;
        case square:   fillSquareSpectrum (mag, n); break;
        case triangle: fillTriangleSpectrum (mag, n); break;
        case sine:     if (n > 0) mag[0] = 1.0f; break;
        case flat:     std::fill_n (mag, n, 1.0f); break;
        default:       break;
    }
}

void CommandList::handleMenuResult (int id)
{
    // Ids outside keyFrameId..lastImportId, such as a dismissed menu's, are ignored.
    if (id < keyFrameId || id > lastImportId || table == nullptr || table->isReleased())
        return;

    // Only runTransform sets lastCommand again, so after Copy, Paste, Load or Maximize the repeats
    // do nothing.
    lastCommand = noCommand;

    // Every import id lies at or above importSingleId.
    if (id >= importSingleId)
    {
        // The table changes, as its own undo step, only once a file was chosen and imported.
        startImport (id);
        return;
    }

    // Like every per-frame edit here, it works on valuesPerFrame - 1 values.
    const int n = table->getValuesPerFrame() - 1;
    float* mag = table->getMagnitudes (frame);
    float* ph = table->getPhases (frame);
    auto& clipboard = FrameClipboard::get();

    switch (id)
    {
        case keyFrameId:
            owner.beginEdit();
            // Toggles the key flag without marking the frame first.
            table->setKeyFrame (frame, ! table->isKeyFrame (frame));
            break;
        case copyId:
            clipboard.copyFrom (mag, ph, n);
            break;
        case pasteId:
            owner.beginEdit();
            markKeyFrame();
            clipboard.pasteInto (mag, ph, n);
            break;
        case loadSawId:
        case loadSquareId:
        case loadTriangleId:
        case loadSineId:
        case loadFlatId:
            loadShape (id - loadSawId);
            break;
        case smoothId:             runTransform (smoothItem, false); break;
        case sharpenId:            runTransform (sharpenItem, true); break;
        case boostLowsId:          runTransform (boostLowsItem, false); break;
        case boostHighsId:         runTransform (boostHighsItem, false); break;
        case resonateId:           runTransform (resonateItem, false); break;
        case saturateId:           runTransform (saturateItem, false); break;
        case phasingId:            runTransform (phaseItem, false); break;
        case maximizeId:
            owner.beginEdit();
            // Maximize rescales the magnitudes only.
            normalizePeak (mag, n);
            break;
        case shiftBinUpId:         runTransform (shiftBinItem, false); break;
        case shiftBinDownId:       runTransform (shiftBinItem, true); break;
        case shiftOctaveUpId:      runTransform (shiftOctItem, false); break;
        case shiftOctaveDownId:    runTransform (shiftOctItem, true); break;
        case randomizeMagnitudeId: runTransform (randomMagnitudeItem, false); break;
        case randomizePhaseId:     runTransform (randomPhaseItem, false); break;
        case clearMagnitudeId:
            owner.beginEdit();
            std::fill_n (mag, n, 0.0f);
            break;
        case clearPhaseId:
            owner.beginEdit();
            std::fill_n (ph, n, 0.0f);
            break;
        default:
            break;
    }

    // Closes the edit opened in the branch above.
    owner.endEdit();
}

//==============================================================================
void CommandList::repeatForward()
{
    // Nothing to repeat before the first transform or after a non-transform item; repeats do not
    // mark the key frame again.
    if (lastCommand < 0 || table == nullptr)
        return;
    owner.beginEdit();
    // Sharpening is the smoother run backwards: its "again" is the inverse.
    if (lastCommand == sharpenItem)
        items[(size_t) lastCommand]->applyInverse();
    else
        items[(size_t) lastCommand]->apply();
    owner.endEdit();
}

void CommandList::repeatBackward()
{
    if (lastCommand < 0 || table == nullptr)
        return;
    owner.beginEdit();
    // The mirror of repeatForward: for Sharpen, backward is the plain smoother.
    if (lastCommand == sharpenItem)
        items[(size_t) lastCommand]->apply();
    else
        items[(size_t) lastCommand]->applyInverse();
    owner.endEdit();
}

//==============================================================================
int CommandList::importFftSize (int id) noexcept
{
    // 0 for ids outside the imports and -1 for the unsmoothed ones; otherwise offsets 2 and 3 from
    // importSingleId give 128, offsets 4 and 5 give 256, and so on.
    if (id < importSingleId || id > lastImportId)
        return 0;
    if (id <= importAllId)
        return -1;
    return 128 << ((id - importSingleId - 2) / 2);
}

void CommandList::startImport (int id)
{
    // An odd offset from importSingleId means all frames.
    const bool allFrames = (id - importSingleId) % 2 == 1;
    const int fftSize = importFftSize (id);
    // Captured by value, so changing the selection while the chooser is open does not move the
    // import.
    const int importFrame = frame; // the frame selected when the item was chosen

    UiEnvironment::FileRequest request;
    request.mode = UiEnvironment::FileRequest::Mode::openFile;
    request.title = allFrames ? "Import All Frames..." : "Import Single Frame...";
    request.patterns = "*.wav";

    juce::WeakReference<CommandList> alive (this);
    UiEnvironment::get().chooseFile (request, [alive, importFrame, fftSize, allFrames] (const juce::File& file)
    {
        if (auto* list = alive.get())
            list->finishImport (file, importFrame, fftSize, allFrames);
    });
}

void CommandList::finishImport (const juce::File& file, int importFrame, int fftSize, bool allFrames)
{
    // An empty File is what the chooser returns on cancel; a missing or released table also ends
    // the import.
    if (file == juce::File() || table == nullptr || table->isReleased())
        return; // cancelled

    // Into a copy first: a file that does not import leaves the table and the undo history
    // exactly as they were.
    HarmonicTable imported (*table);
    // Weighting is used only for a single-frame import into a table with more than 1024 values per
    // frame.
    const bool weight = ! allFrames && imported.getValuesPerFrame() > 1024;
    const std::filesystem::path path (file.getFullPathName().toStdString());
    // -1 asks for all frames, otherwise only the chosen frame is written.
    if (! importWaveIntoTable (path, imported, allFrames ? -1 : importFrame, fftSize, weight))
    {
        UiEnvironment::get().showAlert ("Import failed", "\"" + file.getFileName() + "\" could not be read as a WAV file.");
        return;
    }

    // Alt held as the file is chosen: keep only the magnitudes.
    if (juce::ModifierKeys::currentModifiers.isAltDown())
    {
        // Only the frames the import wrote have their phases zeroed.
        const int n = imported.getValuesPerFrame() - 1;
        const int first = allFrames ? 0 : importFrame;
        const int last = allFrames ? imported.getFrameCount() - 1 : importFrame;
        for (int f = first; f <= last; ++f)
            std::fill_n (imported.getPhases (f), n, 0.0f);
    }

    // The whole table is replaced between one beginEdit/endEdit pair, making it a single edit.
    owner.beginEdit();
    *table = imported;
    owner.endEdit();
}

} // namespace zarvo
