/*
 * Builds the preset browser component: two arrow buttons cut from film strips flank a PresetView,
 * and the view and the selector share one PresetScanner. The chosen preset is remembered as a file
 * reference in one of data blocks 0 to 18. When that block changes, blockChanged reads the
 * reference and selects its path in the scanner without notification. After a load or save
 * succeeds, storeReference writes the new relative path back into the block. The main and group
 * subclasses do the loading and saving themselves, through the processor or a group serializer.
 * Each load builds its undo item from the state before the change.
 */
#include "controls/PresetSelector.h"

#include "controls/UiEnvironment.h"
#include "core/BaseProcessor.h"
#include "core/DataBlock.h"
#include "core/DataFolder.h"
#include "core/GroupUndoItem.h"
#include "core/MainPresetUndoItem.h"

namespace zarvo
{

namespace
{
// getBlock returns null for any index above this, so attaching index 19 or more leaves the
// selector unattached, just as -1 does.
constexpr int lastReferenceBlock = 18; // blocks 0 to 18 hold preset references
constexpr int buttonGap = 4;

// A null strip or a strip with no frames gives a button with no images. Otherwise the normal and
// hover images are frame 0, and the pressed image is frame 1 as clamped by the strip. The images
// rescale with the button and keep their proportions.
std::unique_ptr<juce::ImageButton> makeArrowButton (const FilmStrip* strip)
{
    auto button = std::make_unique<juce::ImageButton>();
    if (strip != nullptr && strip->getFrameCount() > 0)
    {
        const auto normal = strip->getFrame (0);
        const auto pressed = strip->getFrame (strip->clampFrame (1));
        button->setImages (false, true, true, normal, 1.0f, {}, normal, 1.0f, {}, pressed, 1.0f, {});
    }
    return button;
}

// Zero for a null strip, so a missing strip gives a zero-width button and the view takes its
// place.
int frameWidth (const FilmStrip* strip)
{
    return strip != nullptr ? strip->getFrameWidth() : 0;
}

int frameHeight (const FilmStrip* strip)
{
    return strip != nullptr ? strip->getFrameHeight() : 0;
}

// With no undo stack the item is not stored, and the unique_ptr destroys it on return.
void addUndoStep (BaseProcessor& processor, std::unique_ptr<IUndoItem> item)
{
    if (auto* undo = processor.getUndoStack())
        undo->add (std::move (item));
}
} // namespace

//==============================================================================
PresetSelector::PresetSelector (BaseProcessor& p, int x, int y, int width, int height, const FilmStrip* nextStrip,
                                const FilmStrip* previousStrip, const juce::File& presetFolder,
                                const juce::String& extension, int index)
    : processor (p),
      reference (presetFolder),
      scanner (std::make_unique<PresetScanner> (presetFolder, extension))
{
    // Layout example: width 330 with two 30-pixel strips puts the view at x 34 with width 330 - 60
    // - 8 = 262. A 40-pixel-high frame in a 48-pixel height sits at y 4.
    setBounds (x, y, width, height);

    nextButton = makeArrowButton (nextStrip);
    previousButton = makeArrowButton (previousStrip);
    const int nextWidth = frameWidth (nextStrip);
    const int previousWidth = frameWidth (previousStrip);
    nextButton->setBounds (width - nextWidth, (height - frameHeight (nextStrip)) / 2, nextWidth, frameHeight (nextStrip));
    previousButton->setBounds (0, (height - frameHeight (previousStrip)) / 2, previousWidth, frameHeight (previousStrip));
    nextButton->addListener (this);
    previousButton->addListener (this);
    addAndMakeVisible (*nextButton);
    addAndMakeVisible (*previousButton);

    view = std::make_unique<PresetView> (previousWidth + buttonGap, width - previousWidth - nextWidth - 2 * buttonGap,
                                         height, *scanner);
    view->setPresetListener (this);
    addAndMakeVisible (*view);

    // A negative index skips attaching, so blockIndex stays -1 and getBlock returns null.
    if (index >= 0)
        attachBlock (index);
}

PresetSelector::~PresetSelector()
{
    // Unregisters first so the block cannot call back into a half-destroyed selector.
    if (auto* block = getBlock())
        block->removeListener (this);
    // The view goes before the scanner because its destructor still reads the scanner's listener.
    view.reset();
    scanner.reset();
}

DataBlock* PresetSelector::getBlock() const
{
    // -1 (none), indices past the reference blocks and indices the processor does not have all
    // give null.
    if (blockIndex < 0 || blockIndex > lastReferenceBlock || blockIndex >= processor.getNumDataBlocks())
        return nullptr;
    return processor.getDataBlock (blockIndex);
}

void PresetSelector::attachBlock (int index)
{
    // Detaches before blockIndex changes, since getBlock looks the block up by the current index.
    if (auto* old = getBlock())
        old->removeListener (this);
    blockIndex = index;
    auto* block = getBlock();
    if (block != nullptr)
        block->addListener (this);
    // Called even when the new block is null; blockChanged then returns at once, and the shown
    // name stays as it was.
    blockChanged (block);
}

void PresetSelector::blockChanged (DataBlock* block)
{
    // Notifications from any block other than the one attached now are ignored.
    if (block == nullptr || block != getBlock())
        return;
    // Rescanning before selectPath lets a file saved elsewhere since the last scan be found.
    if (rescanOnBlockChange)
        scanner->rescan();
    // Through the shared copy: a host's thread may be loading a state into the block.
    reference.readFromSharedCopy (*block);
    // The empty reference is the default, not the preset folder itself (which may not exist).
    scanner->selectPath (reference.getRelativePath().isEmpty() ? juce::String() : reference.getFile().getFullPathName());
    // selectPath did not notify, so no load runs here; only the shown name follows the reference.
    view->refreshText();
}

void PresetSelector::buttonClicked (juce::Button* button)
{
    // These notify the scanner's listener, the view, which asks this selector to load the file.
    if (button == nextButton.get())
        scanner->selectNext();
    else if (button == previousButton.get())
        scanner->selectPrevious();
}

void PresetSelector::storeReference (const juce::String& relativePath)
{
    if (auto* block = getBlock())
    {
        // The block is told about the new reference through its asynchronous update, not
        // synchronously.
        writeFileRefToBlock (relativePath, *block);
        block->triggerAsyncUpdate();
    }
}

bool PresetSelector::storeLoaded (const juce::File& file)
{
    // Stored relative to the reference's base folder, the preset folder passed to the constructor.
    storeReference (BlockFileRef::makeRelativePath (file, reference.getBaseFolder()));
    return true;
}

bool PresetSelector::storeSaved (const juce::File& file)
{
    // A saved file is remembered exactly like a loaded one, so it becomes the current preset.
    return storeLoaded (file);
}

bool PresetSelector::storeDefault()
{
    // The empty relative path stands for the default; blockChanged turns it into no current entry.
    storeReference ({});
    return true;
}

void PresetSelector::reportLoadFailure (const juce::File& file)
{
    // The "sound is unchanged" wording holds because the subclasses call this only after their
    // loader returns false.
    UiEnvironment::get().showAlert ("Preset not loaded",
                                    "This file could not be loaded as a preset; the sound is unchanged:\n"
                                        + file.getFullPathName());
}

void PresetSelector::reportSaveFailure (const juce::File& file)
{
    UiEnvironment::get().showAlert ("Preset not saved", "The preset could not be written to this file:\n"
                                                            + file.getFullPathName());
}

//==============================================================================
MainPresetSelector::MainPresetSelector (BaseProcessor& p, const FilmStrip* nextStrip, const FilmStrip* previousStrip)
    : PresetSelector (p, 1478, 18, 330, 48, nextStrip, previousStrip, getDataFolder().getChildFile ("Plug-In Presets"),
                      presetFileExtension, 0)
{
    // The view is set to height 44 and keeps its top at 0, so it no longer spans the full 48-pixel
    // height.
    auto& v = getView();
    v.setSize (v.getWidth(), 44);
    v.setColour (juce::Label::textColourId, juce::Colours::white);
    v.setDefaultText ("Default Preset");
}

bool MainPresetSelector::loadPreset (const juce::File& file)
{
    // The step holds the state before the load; it is kept only when the load succeeds.
    auto undoStep = std::make_unique<MainPresetUndoItem> (processor);
    // The undo item was built before the load, so it holds the earlier state. On failure it is
    // destroyed on return and the history stays as it was.
    if (! processor.loadPresetFile (file))
    {
        reportLoadFailure (file);
        return false;
    }
    addUndoStep (processor, std::move (undoStep));
    // storeLoaded always returns true, so a successful load reports true.
    return storeLoaded (file);
}

bool MainPresetSelector::savePreset (const juce::File& file)
{
    // On failure, storeSaved is never reached, so no reference is written.
    if (! processor.savePresetFile (file))
    {
        reportSaveFailure (file);
        return false;
    }
    return storeSaved (file);
}

bool MainPresetSelector::loadDefaultPreset()
{
    auto undoStep = std::make_unique<MainPresetUndoItem> (processor);
    if (! processor.loadInitialState())
    {
        UiEnvironment::get().showAlert ("Preset not loaded", "The default preset could not be loaded; the sound is unchanged.");
        return false;
    }
    addUndoStep (processor, std::move (undoStep));
    // An empty reference is stored, so the view shows the default text again.
    return storeDefault();
}

//==============================================================================
GroupPresetSelector::GroupPresetSelector (BaseProcessor& p, int x, int y, int width, int height, const FilmStrip* nextStrip,
                                          const FilmStrip* previousStrip, const juce::String& groupPath,
                                          const juce::String& folderName, const juce::String& extension, int index)
    : PresetSelector (p, x, y, width, height, nextStrip, previousStrip, getDataFolder().getChildFile (folderName),
                      extension, index),
      serializer (p, groupPath)
{
    getView().setDefaultText ("Default Preset");
}

void GroupPresetSelector::setGroup (const juce::String& groupPath, int index)
{
    // Only the group path changes; exclusions and remaps stay in the serializer.
    serializer.setGroupPath (groupPath);
    // Switches to the new group's block and takes up its reference at once.
    attachBlock (index);
}

bool GroupPresetSelector::loadPreset (const juce::File& file)
{
    // The item is built from the group path before the load, so it holds the group's state from
    // before the load.
    auto undoStep = std::make_unique<GroupUndoItem> (processor, serializer.getGroupPath());
    if (! serializer.loadFromFile (file, false))
    {
        reportLoadFailure (file);
        return false;
    }
    addUndoStep (processor, std::move (undoStep));
    // The result of storeLoaded is ignored because it is always true.
    storeLoaded (file);
    // Asks the processor to refresh the host's display after the group's parameters have changed.
    processor.refreshHostDisplay();
    return true;
}

bool GroupPresetSelector::savePreset (const juce::File& file)
{
    if (! serializer.saveToFile (file, false))
    {
        reportSaveFailure (file);
        return false;
    }
    return storeSaved (file);
}

bool GroupPresetSelector::loadDefaultPreset()
{
    // Added unconditionally before the reset, because resetToDefaults reports no result that could
    // cancel it.
    addUndoStep (processor, std::make_unique<GroupUndoItem> (processor, serializer.getGroupPath()));
    serializer.resetToDefaults();
    storeDefault();
    processor.refreshHostDisplay();
    return true;
}

} // namespace zarvo
