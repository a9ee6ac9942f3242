/*
 * Lets the user pick the noise oscillator's sample: white noise, an imported WAV, or a file of the
 * sample folder that the scanner steps through. importWav decodes a chosen file into the
 * noise-sample block. Only on success does storePath write the file's folder-relative path into
 * the sample-file block. The other direction runs through blockChanged: when the sample-file block
 * changes, the reference is read again and the scanner is moved to the same file. Menu and
 * file-chooser callbacks hold a SafePointer, because they may run after the component is gone.
 */
#include "controls/NoiseOscMenu.h"

#include "controls/UiEnvironment.h"
#include "core/BaseProcessor.h"
#include "core/BlockIds.h"
#include "core/DataBlock.h"
#include "core/DataFolder.h"
#include "core/WavReader.h"
#include "engine/NoiseSampleRecord.h"

#include <vector>

namespace zarvo
{

namespace
{
juce::File noiseSampleFolder()
{
    return getDataFolder().getChildFile (NoiseOscMenu::folderName);
}

/** Frame 0 normal and hovered, frame 1 pressed; the button sits at x, centred in height. */
std::unique_ptr<juce::ImageButton> makeArrowButton (const FilmStrip* strip, bool atRightEdge, int width, int height)
{
    auto button = std::make_unique<juce::ImageButton>();
    // Without a strip the button has no images and keeps empty bounds, so its width is 0.
    if (strip == nullptr)
        return button;
    const auto normal = strip->getFrame (0);
    const auto down = strip->getFrame (strip->clampFrame (1));
    const juce::Colour none;
    // The normal frame doubles as the hover image; the images rescale with the button and keep
    // their proportions.
    button->setImages (false, true, true, normal, 1.0f, none, normal, 1.0f, none, down, 1.0f, none, 0.0f);
    const int w = strip->getFrameWidth();
    const int h = strip->getFrameHeight();
    // Example: a frame 20 pixels high in the 30-pixel row sits at y = 5, and the right arrow sits
    // at x = 176 - w.
    button->setBounds (atRightEdge ? width - w : 0, (height - h) / 2, w, h);
    return button;
}
} // namespace

NoiseOscMenu::NoiseOscMenu (BaseProcessor& p, const FilmStrip* nextStrip, const FilmStrip* previousStrip)
    : processor (p), reference (noiseSampleFolder())
{
    setBounds (676, 184, 176, 30);
    scanner = std::make_unique<PresetScanner> (noiseSampleFolder(), ".wav");
    scanner->setListener (this);

    nextButton = makeArrowButton (nextStrip, true, getWidth(), getHeight());
    previousButton = makeArrowButton (previousStrip, false, getWidth(), getHeight());
    for (auto* button : { nextButton.get(), previousButton.get() })
    {
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    if (auto* block = processor.getDataBlock (Block::noiseSampleFile))
    {
        block->addListener (this);
        // Called once so the reference the block already holds is read before any change arrives.
        blockChanged (block);
    }
}

NoiseOscMenu::~NoiseOscMenu()
{
    // Detached first, so the scanner cannot call back into a menu being destroyed.
    scanner->setListener (nullptr);
    if (auto* block = processor.getDataBlock (Block::noiseSampleFile))
        block->removeListener (this);
}

void NoiseOscMenu::setTypeface (juce::Typeface::Ptr typeface)
{
    // Only the face changes; the height stays as it was.
    if (typeface != nullptr)
        font = juce::Font (typeface).withHeight (font.getHeight());
    repaint();
}

juce::String NoiseOscMenu::getShownName() const
{
    return isSampleReferenced() ? reference.getFile().getFileNameWithoutExtension() : juce::String ("White Noise");
}

juce::Rectangle<int> NoiseOscMenu::getTextArea() const
{
    const int arrowWidth = previousButton->getWidth();
    // Example: 24-pixel arrows in the 176-pixel row leave x 26 and width 176 - 48 - 4 = 124 for
    // the name.
    return { arrowWidth + 2, 0, getWidth() - 2 * arrowWidth - 4, getHeight() };
}

void NoiseOscMenu::paint (juce::Graphics& g)
{
    g.setFont (font);
    g.setColour (textColour);
    g.drawText (getShownName(), getTextArea(), juce::Justification::centred, true);
}

//==============================================================================
juce::PopupMenu NoiseOscMenu::buildMenu()
{
    juce::PopupMenu menu;
    // Ticked while no sample is referenced.
    menu.addItem (whiteNoiseId, "White Noise", true, ! isSampleReferenced());
    menu.addItem (importId, "Import WAV file...");
    // A sample from outside the tree (or gone from it) still shows what is playing.
    if (isSampleReferenced() && scanner->getCurrent() == nullptr)
        menu.addItem (-1, "User sample : " + getShownName(), false, true);
    menu.addSeparator();
    // Tree items get ids above noFilesId, the only range the last branch of menuItemChosen looks
    // up.
    scanner->addToMenu (menu, noFilesId);
    return menu;
}

void NoiseOscMenu::mouseDown (const juce::MouseEvent&)
{
    juce::Component::SafePointer<NoiseOscMenu> safeThis (this);
    showPopupMenuAtMouse (buildMenu(), [safeThis] (int id)
                          {
                              if (safeThis != nullptr)
                                  safeThis->menuItemChosen (id);
                          });
}

void NoiseOscMenu::menuItemChosen (int id)
{
    // The id 0 of a dismissed menu, noFilesId and -1 fall through every branch and do nothing.
    if (id == whiteNoiseId)
    {
        for (auto type : { Block::noiseSampleFile, Block::noiseSample })
        {
            if (auto* block = processor.getDataBlock (type))
            {
                // Both blocks go back to their defaults and are notified: the sample and the
                // stored path.
                block->restoreDefault();
                block->triggerAsyncUpdate();
            }
        }
        reference.setFile (reference.getBaseFolder()); // the empty reference, shown at once
        // The scanner drops its position, so no tree item stays current.
        scanner->selectPath ({});
        repaint();
    }
    else if (id == importId)
    {
        chooseFileToImport();
    }
    else if (id > noFilesId)
    {
        if (auto* node = scanner->findById (id))
            scanner->select (node);
    }
}

void NoiseOscMenu::chooseFileToImport()
{
    UiEnvironment::FileRequest request;
    request.mode = UiEnvironment::FileRequest::Mode::openFile;
    request.title = "Import WAV file...";
    request.start = noiseSampleFolder();
    request.patterns = makeChooserPatterns (".wav");
    request.owner = this;

    juce::Component::SafePointer<NoiseOscMenu> safeThis (this);
    UiEnvironment::get().chooseFile (request, [safeThis] (const juce::File& file)
                                     {
                                         // A default File means the chooser was cancelled.
                                         if (safeThis == nullptr || file == juce::File())
                                             return;
                                         safeThis->useFile (file);
                                         // The scanner moves to the file even when the import
                                         // failed, as it does for a failing arrow step.
                                         safeThis->scanner->selectPath (file.getFullPathName());
                                     });
}

void NoiseOscMenu::buttonClicked (juce::Button* button)
{
    // Only the scanner's position changes here; the file is loaded by presetSelected.
    if (button == nextButton.get())
        scanner->selectNext();
    else if (button == previousButton.get())
        scanner->selectPrevious();
}

void NoiseOscMenu::presetSelected (const PresetScanner::Node* node)
{
    if (node != nullptr)
    {
        useFile (node->file);
        return;
    }

    // Nothing current (an empty folder): back to white noise.
    if (auto* block = processor.getDataBlock (Block::noiseSample))
    {
        // Only the sample block is notified here; storePath writes the empty path without
        // notifying.
        block->restoreDefault();
        block->triggerAsyncUpdate();
    }
    storePath ({});
    repaint();
}

void NoiseOscMenu::useFile (const juce::File& file)
{
    // The import comes first: the path is stored only for a file that decoded, so a failure leaves
    // both blocks as they were.
    if (! importWav (file))
    {
        reportFailedImport (file);
        return;
    }
    storePath (file);
    repaint();
}

void NoiseOscMenu::reportFailedImport (const juce::File& file)
{
    UiEnvironment::get().showAlert ("Import WAV file",
                                    "The file " + file.getFullPathName()
                                        + " could not be imported: it is not a WAV file Zarvo reads, or it is longer than "
                                        + juce::String (maxWavFrames) + " frames.");
}

//==============================================================================
bool NoiseOscMenu::importWav (const juce::File& file)
{
    auto* block = processor.getDataBlock (Block::noiseSample);
    if (block == nullptr || file == juce::File())
        return false;

    std::vector<float> left, right;
    int64_t frames = 0;
    uint32_t sampleRate = 0;
    // Frames must be at least 1 and at most maxSampleFrames; a longer file is refused whole.
    if (! loadWavStereo (std::filesystem::path (file.getFullPathName().toStdString()), left, right, frames, sampleRate)
        || frames < 1 || frames > maxSampleFrames)
        return false;

    std::vector<unsigned char> record;
    storeNoiseSample (record, (int) frames, (float) sampleRate, left.data(), right.data());
    // An empty record or a replaceData that returns false fails the import before any
    // notification.
    if (record.empty() || ! block->replaceData (record.data(), record.size()))
        return false;
    block->triggerAsyncUpdate();
    return true;
}

void NoiseOscMenu::storePath (const juce::File& file)
{
    if (file == juce::File())
        reference.setFile (reference.getBaseFolder());
    else
        reference.setFile (file);

    if (auto* block = processor.getDataBlock (Block::noiseSampleFile))
        writeFileRefToBlock (reference.getRelativePath(), *block);
}

void NoiseOscMenu::blockChanged (DataBlock* block)
{
    // Only the sample-file block is handled; other block types are ignored.
    if (block == nullptr || block->getType() != Block::noiseSampleFile)
        return;
    // Through the shared copy: a host's thread may be loading a state into the block.
    reference.readFromSharedCopy (*block);
    // Keeps the scanner on the referenced file, or on nothing for white noise, so the arrows step
    // on from there.
    scanner->selectPath (isSampleReferenced() ? reference.getFile().getFullPathName() : juce::String());
    repaint();
}

} // namespace zarvo
