#include "editor/BaseEditor.h"

#include "controls/ParameterControl.h"
#include "core/BaseProcessor.h"
#include "core/JuceProcessorWrapper.h"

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
}

void BaseEditor::setBackgroundImage (const FilmStrip* image)
{
    backgroundImage = image;
    setSize (getBaseWidth(), getBaseHeight());

    mainComponent = std::make_unique<MainComponent> (*this);
    mainComponent->setBounds (0, 0, getWidth(), getHeight());

    backgroundComponent = std::make_unique<juce::ImageComponent>();
    backgroundComponent->setBounds (getLocalBounds());
    if (image != nullptr)
        backgroundComponent->setImage (image->getImage(), juce::RectanglePlacement::fillDestination);
    backgroundComponent->setInterceptsMouseClicks (false, false);
    mainComponent->addAndMakeVisible (*backgroundComponent);
}

int BaseEditor::getBaseWidth() const
{
    return backgroundImage != nullptr ? backgroundImage->getImage().getWidth() : 800;
}

int BaseEditor::getBaseHeight() const
{
    return backgroundImage != nullptr ? backgroundImage->getImage().getHeight() : 600;
}

void BaseEditor::createStatusBar (const juce::Font& font, juce::Colour colour, double displayTimeMs)
{
    if (mainComponent == nullptr)
        return;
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
