#pragma once

#include "controls/UIControl.h"
#include "core/BlockListener.h"
#include "core/ParameterListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace zarvo
{

class BaseParameter;
class DataBlock;

/** A small picture of a buffer the engine renders on the message thread (a wavetable's
    waveform, the harmonic filter's response). It repaints when a parameter or block it
    listens to changes: the repaint is asynchronous, so the engine, which renders on the same
    notifications, has rendered by the time it paints. A click tells the control listeners
    (the value stays as it was), which open the matching editor.

    It unregisters itself from what it listens to when it goes; the parameters and blocks
    must outlive it. Message thread only. */
class DisplayView : public juce::Component,
                    public UIControl,
                    public ParameterListener,
                    public BlockListener
{
public:
    DisplayView() = default;
    ~DisplayView() override;

    void listenTo (BaseParameter& parameter);
    void listenTo (DataBlock& block);

    void parameterChanged (BaseParameter*) override { repaint(); }
    void blockChanged (DataBlock*) override { repaint(); }
    void mouseDown (const juce::MouseEvent&) override { sendChange(); }

    /** The colour the views draw in. */
    static juce::Colour curveColour() { return juce::Colour (80, 174, 255); }

private:
    std::vector<BaseParameter*> parameters;
    std::vector<DataBlock*> blocks;
};

} // namespace zarvo
