/*
 * Builds the skinned window around an engine. The constructor registers the window with the engine
 * and as a listener on every parameter and data block, and the destructor undoes both before
 * tearing anything down. setBackgroundImage sizes the window and creates the main component with
 * the background behind everything. createStatusBar adds its bar onto that main component, so it
 * does nothing until setBackgroundImage has run. Every mouse event a control forwards ends in
 * showControlInStatusBar.
 */
#include "editor/BaseEditor.h"

#include "controls/ParameterControl.h"
#include "controls/SkinImage.h"
#include "core/BaseProcessor.h"
#include "core/JuceProcessorWrapper.h"

#include <system_error>

namespace zarvo
{

BaseEditor::BaseEditor (BaseProcessor& e) : juce::AudioProcessorEditor (e.getWrapper()), engine (e)
{
    engine.setOpenEditor (this);

    for (int i = 0; i < engine.getNumParameters(); ++i)
        engine.getParameter (i)->addListener (this);
    for (int i = 0; i < engine.getNumDataBlocks(); ++i)
        engine.getDataBlock (i)->addListener (this);
}

// Registrations are removed before the components go, so no parameter or block can call back into
// a window being destroyed.
BaseEditor::~BaseEditor()
{
    for (int i = 0; i < engine.getNumParameters(); ++i)
        engine.getParameter (i)->removeListener (this);
    for (int i = 0; i < engine.getNumDataBlocks(); ++i)
        engine.getDataBlock (i)->removeListener (this);
    engine.setOpenEditor (nullptr);

    mainComponent.reset();
    statusBar.reset();
    backgroundComponent.reset();
    // A std::thread that is still joinable when destroyed calls std::terminate, so any decode
    // still running is waited for here.
    if (backgroundDecoder.joinable())
        backgroundDecoder.join();
}

void BaseEditor::setBackgroundImage (const FilmStrip* image)
{
    backgroundImage = image;
    setSize (getBaseWidth(), getBaseHeight());

    mainComponent = std::make_unique<MainComponent> (*this);
    mainComponent->setBounds (0, 0, getWidth(), getHeight());

    // The largest image of the window: it decodes beside the building of the controls.
    if (backgroundDecoder.joinable())
        backgroundDecoder.join();
    // A skin is looked up only for an image with a resource name, and a skin that is already
    // complete gets no thread.
    auto* skin = image != nullptr && image->getResourceName().isNotEmpty() ? &SkinImage::get (image->getResourceName()) : nullptr;
    if (skin != nullptr && ! skin->isComplete())
    {
        try
        {
            // The join just above matters here as well: assigning onto a joinable std::thread
            // calls std::terminate.
            backgroundDecoder = std::thread ([skin] { skin->prepareAll(); });
        }
        catch (const std::system_error&)
        {
            // no thread to be had: the first paint decodes it
        }
    }

    backgroundComponent = std::make_unique<ImageControl> (0, 0, image, 0.0f);
    backgroundComponent->setInterceptsMouseClicks (false, false);
    mainComponent->addAndMakeVisible (*backgroundComponent);
}

int BaseEditor::getBaseWidth() const
{
    return backgroundImage != nullptr ? backgroundImage->getFrameWidth() : 800;
}

int BaseEditor::getBaseHeight() const
{
    return backgroundImage != nullptr ? backgroundImage->getFrameHeight() : 600;
}

void BaseEditor::createStatusBar (const juce::Font& font, juce::Colour colour, double displayTimeMs)
{
    if (mainComponent == nullptr)
        return;
    // A second call replaces the earlier bar, which is destroyed.
    statusBar = std::make_unique<StatusBar> (font, colour, displayTimeMs);
    mainComponent->addAndMakeVisible (*statusBar);
}

void BaseEditor::showParameterInStatusBar (BaseParameter* parameter)
{
    if (statusBar != nullptr)
        statusBar->showParameter (parameter);
}

void BaseEditor::showControlInStatusBar (ParameterControl& control)
{
    showParameterInStatusBar (&control.getParameter());
}

void BaseEditor::controlMouseMove (ParameterControl& control, const juce::MouseEvent&) { showControlInStatusBar (control); }
void BaseEditor::controlMouseUp (ParameterControl& control, const juce::MouseEvent&) { showControlInStatusBar (control); }
void BaseEditor::controlMouseDown (ParameterControl& control, const juce::MouseEvent&) { showControlInStatusBar (control); }
void BaseEditor::controlMouseDrag (ParameterControl& control, const juce::MouseEvent&) { showControlInStatusBar (control); }

} // namespace zarvo
