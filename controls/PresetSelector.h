#pragma once

#include "controls/FilmStrip.h"
#include "controls/PresetScanner.h"
#include "controls/PresetView.h"
#include "core/BlockFileRef.h"
#include "core/BlockListener.h"
#include "core/StateSerializer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zarvo
{

class BaseProcessor;

/** A preset browser: a previous and a next button around a view of the current preset's
    name. The chosen file is remembered as a reference in one data block, so the name comes
    back with the project and in every new window.

    Loading and saving are the subclasses' business. A load that fails leaves the sound, its
    reference and the undo history as they were; a save that fails writes no reference; both
    are told in an alert naming the file. Message thread only. */
class PresetSelector : public juce::Component,
                       public juce::Button::Listener,
                       public PresetView::PresetListener,
                       public BlockListener
{
public:
    /** The buttons show frame 0 of their strips (frame 1 while pressed), at the edges and
        vertically centred; the view lies between them with 4-pixel gaps. A block index of 0
        or more is attached at once. */
    PresetSelector (BaseProcessor& processor, int x, int y, int width, int height, const FilmStrip* nextStrip,
                    const FilmStrip* previousStrip, const juce::File& presetFolder, const juce::String& extension,
                    int blockIndex);
    ~PresetSelector() override;

    /** Listens to that block (-1: none) and takes up its reference at once. */
    void attachBlock (int index);
    int getBlockIndex() const noexcept { return blockIndex; }
    /** Rescans the folder whenever the reference block changes (presets saved elsewhere). */
    void setRescanOnBlockChange (bool shouldRescan) noexcept { rescanOnBlockChange = shouldRescan; }

    void blockChanged (DataBlock* block) override;
    void buttonClicked (juce::Button* button) override;

    PresetView& getView() noexcept { return *view; }
    PresetScanner& getScanner() noexcept { return *scanner; }
    juce::ImageButton& getNextButton() noexcept { return *nextButton; }
    juce::ImageButton& getPreviousButton() noexcept { return *previousButton; }
    const juce::File& getPresetFolder() const noexcept { return reference.getBaseFolder(); }

protected:
    /** Write the file (or the empty reference) into the block and notify it; they return
        true. */
    bool storeLoaded (const juce::File& file);
    bool storeSaved (const juce::File& file);
    bool storeDefault();

    /** An alert naming the file that could not be loaded or saved. */
    static void reportLoadFailure (const juce::File& file);
    static void reportSaveFailure (const juce::File& file);

    BaseProcessor& processor;

private:
    void storeReference (const juce::String& relativePath);
    DataBlock* getBlock() const;

    BlockFileRef reference;
    int blockIndex = -1;
    bool rescanOnBlockChange = false;
    std::unique_ptr<PresetScanner> scanner;
    std::unique_ptr<PresetView> view;
    std::unique_ptr<juce::ImageButton> nextButton, previousButton;
};

/** The browser of whole presets at the top of the window: "Plug-In Presets" in the data
    folder, ".zarvo" files, block 0. Every load (the default too) is one undo step. */
class MainPresetSelector : public PresetSelector
{
public:
    MainPresetSelector (BaseProcessor& processor, const FilmStrip* nextStrip, const FilmStrip* previousStrip);

    bool loadPreset (const juce::File& file) override;
    bool savePreset (const juce::File& file) override;
    bool loadDefaultPreset() override;
};

/** A browser of the presets of one parameter group (an oscillator, an MSEG, an effect...),
    loaded and saved through the group's own serializer with its exclusions and remaps.
    Every load is one undo step of the group. */
class GroupPresetSelector : public PresetSelector
{
public:
    GroupPresetSelector (BaseProcessor& processor, int x, int y, int width, int height, const FilmStrip* nextStrip,
                         const FilmStrip* previousStrip, const juce::String& groupPath, const juce::String& folderName,
                         const juce::String& extension, int blockIndex);

    /** Moves the browser to another group and reference block; exclusions and remaps stay. */
    void setGroup (const juce::String& groupPath, int blockIndex);
    const juce::String& getGroupPath() const noexcept { return serializer.getGroupPath(); }

    void addExcludedParameter (int parameterIndex) { serializer.addExcludedParameter (parameterIndex); }
    void clearExcludedParameters() { serializer.clearExcludedParameters(); }
    /** The live item is stored and loaded under the identity of the file's item. */
    void setBlockRemap (int blockType, int fileBlockType) { serializer.setBlockRemap (blockType, fileBlockType); }
    void setParameterRemap (int parameterIndex, int fileParameterIndex) { serializer.setParameterRemap (parameterIndex, fileParameterIndex); }
    void clearRemaps() { serializer.clearRemaps(); }

    bool loadPreset (const juce::File& file) override;
    bool savePreset (const juce::File& file) override;
    bool loadDefaultPreset() override;

private:
    StateSerializer serializer;
};

/** The preset file extension of whole and group presets. */
inline const juce::String presetFileExtension { ".zarvo" };

} // namespace zarvo
