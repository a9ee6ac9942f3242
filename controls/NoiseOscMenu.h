#pragma once

#include "controls/FilmStrip.h"
#include "controls/PresetScanner.h"
#include "core/BlockFileRef.h"
#include "core/BlockListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zarvo
{

class BaseProcessor;
class DataBlock;

/** The noise panel's sample browser: it shows the imported sample's name (or "White Noise"),
    steps through the WAV files of the "Noise Samples" folder with its arrow buttons, and opens
    a menu with "White Noise", "Import WAV file..." and the folder tree.

    A chosen file is decoded into the noise-sample block; the sample-file block remembers its
    path relative to the folder. A file that does not import (unreadable, not a WAV the reader
    takes, longer than the longest sample) leaves both blocks as they were and is reported in
    an alert; the scanner stays on it, so the arrows move past it. Loading a state never
    decodes the file again: the sample travels in the state. Message thread only. */
class NoiseOscMenu : public juce::Component,
                     public PresetScanner::Listener,
                     public juce::Button::Listener,
                     public BlockListener
{
public:
    static constexpr int whiteNoiseId = 200000;
    static constexpr int importId = 200001;
    static constexpr int noFilesId = 200002; // the tree's items count on from here
    static constexpr const char* folderName = "Noise Samples";

    NoiseOscMenu (BaseProcessor& processor, const FilmStrip* nextStrip, const FilmStrip* previousStrip);
    ~NoiseOscMenu() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void buttonClicked (juce::Button* button) override;
    void presetSelected (const PresetScanner::Node* node) override;
    void blockChanged (DataBlock* block) override;

    /** The menu as a click shows it: "White Noise", "Import WAV file...", the "User sample"
        line for a file outside the tree, a separator and the tree. */
    juce::PopupMenu buildMenu();
    void menuItemChosen (int id);

    /** Decodes the file into the noise-sample block and notifies it; false (nothing changed)
        when it does not decode. */
    bool importWav (const juce::File& file);
    /** The file's path relative to the folder into the sample-file block (no notification);
        a default juce::File stores the empty reference. */
    void storePath (const juce::File& file);

    void setTypeface (juce::Typeface::Ptr typeface);

    /** What the label shows: the sample's file name without extension, or "White Noise". */
    juce::String getShownName() const;
    bool isSampleReferenced() const { return reference.getRelativePath().isNotEmpty(); }
    PresetScanner& getScanner() noexcept { return *scanner; }
    juce::Button& getNextButton() noexcept { return *nextButton; }
    juce::Button& getPreviousButton() noexcept { return *previousButton; }

private:
    /** Imports and references the file, or tells the user it could not be imported. */
    void useFile (const juce::File& file);
    void chooseFileToImport();
    void reportFailedImport (const juce::File& file);
    juce::Rectangle<int> getTextArea() const;

    BaseProcessor& processor;
    BlockFileRef reference;
    std::unique_ptr<PresetScanner> scanner;
    std::unique_ptr<juce::ImageButton> nextButton, previousButton;
    juce::Font font { 22.0f };
    juce::Colour textColour = juce::Colours::black;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoiseOscMenu)
};

} // namespace zarvo
