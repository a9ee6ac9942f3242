#pragma once

#include "controls/EditorLookups.h"
#include "controls/FilmStrip.h"
#include "controls/ImageControl.h"
#include "controls/StatusBar.h"
#include "core/BlockListener.h"
#include "core/IEditorLink.h"
#include "core/ParameterListener.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <thread>

namespace zarvo
{

class BaseProcessor;

/** A skinned window on an engine: a background image, the main component that carries the
    GUI scale and holds every panel, and the status bar. It listens to every parameter and
    data block, and by default shows a control's parameter in the status bar on every mouse
    event the control forwards.

    While it exists the engine points at it; message thread only. */
class BaseEditor : public juce::AudioProcessorEditor,
                   public IControlEditor,
                   public IEditorLink,
                   public ParameterListener,
                   public BlockListener
{
public:
    explicit BaseEditor (BaseProcessor& engine);
    ~BaseEditor() override;

    /** Sizes the window to the image and builds a new main component with the image behind
        everything. The image decodes on a helper thread while the window builds the rest;
        the first paint waits for what is left of it. */
    virtual void setBackgroundImage (const FilmStrip* image);
    /** The background's size; 800 x 600 while there is none. */
    virtual int getBaseWidth() const;
    virtual int getBaseHeight() const;

    void controlMouseMove (ParameterControl& control, const juce::MouseEvent& event) override;
    void controlMouseUp (ParameterControl& control, const juce::MouseEvent& event) override;
    void controlMouseDown (ParameterControl& control, const juce::MouseEvent& event) override;
    void controlMouseDrag (ParameterControl& control, const juce::MouseEvent& event) override;

    /** Creates the status bar on the main component (nothing while there is none). */
    void createStatusBar (const juce::Font& font, juce::Colour colour, double displayTimeMs);

    BaseProcessor* getProcessor() const noexcept override { return &engine; }
    juce::Component* getWindowComponent() noexcept override { return this; }
    BaseProcessor& getEngine() const noexcept { return engine; }
    MainComponent* getMainComponent() const noexcept { return mainComponent.get(); }
    StatusBar* getStatusBar() const noexcept { return statusBar.get(); }

    void showParameterInStatusBar (BaseParameter* parameter) override;

    void parameterChanged (BaseParameter*) override {}
    void blockChanged (DataBlock*) override {}

protected:
    /** Points the status bar at the control's parameter and restarts its display time. */
    void showControlInStatusBar (ParameterControl& control);

private:
    BaseProcessor& engine;
    const FilmStrip* backgroundImage = nullptr;
    std::unique_ptr<ImageControl> backgroundComponent;
    std::thread backgroundDecoder;
    std::unique_ptr<StatusBar> statusBar;
    std::unique_ptr<MainComponent> mainComponent;
};

} // namespace zarvo
