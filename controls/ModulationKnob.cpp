/*
 * Makes a parameter knob also show and edit the depth of one modulation slot aimed at its
 * parameter. The selected link is mapped through the matrix to a slot, then to that slot's Depth
 * parameter, which is read and written as an amount -1..1. A Ctrl or right-button press puts the
 * knob in depth mode until release: range and sensitivity are swapped, each value change becomes a
 * depth change, and the depth gesture stays open until mouseUp or the next press. paint adds a
 * clipped ring segment from the value to value plus amount.
 */
#include "controls/ModulationKnob.h"

#include "controls/EditorLookups.h"
#include "controls/ParameterList.h"
#include "controls/UiEnvironment.h"
#include "core/BaseProcessor.h"
#include "core/IModulationMatrix.h"
#include "core/ParameterIds.h"

namespace zarvo
{

namespace
{
// Slot i's Depth id is modMtx01Depth + i, so the distance to the first Source id is the slot
// count.
constexpr int numSlots = Param::modMtx01Source - Param::modMtx01Depth;
}

ModulationKnob::ModulationKnob (int x, int y, const FilmStrip* knob, const FilmStrip* r, BaseParameter& p, int mx, int my)
    : ParameterKnob (x, y, knob, p, mx, my), ring (r)
{
    setComponentID (componentId);
    // Kept so they can be restored after a depth drag, which swaps in its own range and
    // sensitivity.
    savedMinimum = getMinimum();
    savedMaximum = getMaximum();
    savedInterval = getInterval();
    savedSensitivity = getMouseDragSensitivity();

    if (auto* owner = p.getOwner())
    {
        // Every slot's depth is heard, since any of them may become the selected link.
        for (int slot = 0; slot < numSlots; ++slot)
        {
            if (auto* depth = owner->getParameter (Param::modMtx01Depth + slot))
            {
                depth->addListener (this);
                depthParameters.add (depth);
            }
        }
    }
}

ModulationKnob::~ModulationKnob()
{
    for (auto* depth : depthParameters)
        depth->removeListener (this);
    endDepthGesture();
    depthWheelHandler.setParameter (nullptr);
}

//==============================================================================
int ModulationKnob::findSelectedSlot()
{
    if (selectedLink < 0)
        selectedLink = 0;
    auto* engine = findProcessor (this);
    auto* matrix = engine != nullptr ? engine->getModulationMatrix() : nullptr;
    if (matrix == nullptr)
        return -1;
    const auto slots = matrix->findSlotsAimedAt (getParameter().getIndex());
    if (selectedLink >= slots.count)
        return -1;
    // slots lists the slot numbers aimed at the parameter in slot order: with slots {3, 7}, link 1
    // gives modMtx01Depth + 7.
    const int slot = slots.slots[(size_t) selectedLink];
    return slot >= 0 && slot < numSlots ? Param::modMtx01Depth + slot : -1;
}

BaseParameter* ModulationKnob::getModulationParameter()
{
    const int index = findSelectedSlot();
    if (index < 0)
        return nullptr;
    auto* engine = findProcessor (this);
    return engine != nullptr ? engine->getParameter (index) : nullptr;
}

float ModulationKnob::getModulationAmount()
{
    auto* depth = getModulationParameter();
    // Normalised depths 0, 0.5 and 1 give amounts -1, 0 and 1.
    return depth != nullptr ? 2.0f * depth->normalise (depth->getCurrentValue()) - 1.0f : 0.0f;
}

void ModulationKnob::setModulationAmount (float amount)
{
    if (auto* depth = getModulationParameter())
    {
        // The inverse mapping: amount 0.5 sets normalised depth 0.75.
        depth->setValue (depth->denormalise ((amount + 1.0f) * 0.5f));
        depth->notifyHost();
    }
}

void ModulationKnob::selectModulationLink (int link)
{
    selectedLink = link;
    repaint();
}

//==============================================================================
void ModulationKnob::parameterChanged (BaseParameter* changed)
{
    ParameterKnob::parameterChanged (changed);
    if (mayRepaintNow())
        repaint();
}

bool ModulationKnob::mayRepaintNow()
{
    const auto pressed = UiEnvironment::get().getComponentsUnderPressedButtons();
    if (pressed.empty())
        return true;

    const int depthIndex = findSelectedSlot();
    for (auto* under : pressed)
    {
        // With no selected slot, any press blocks the repaint; otherwise each pressed component
        // must be a parameter list on that slot's Depth.
        if (under == nullptr || depthIndex < 0 || ! under->getComponentID().contains ("ParameterList"))
            return false;
        auto* list = dynamic_cast<ParameterList*> (under);
        if (list == nullptr || list->getParameter().getIndex() != depthIndex)
            return false;
    }
    return true;
}

//==============================================================================
void ModulationKnob::startedDragging()
{
    if (depthMode)
        return;
    // Set only by a drag of the knob's own value, so stoppedDragging cannot end a gesture that a
    // depth drag never opened.
    ownDragOpen = true;
    ParameterKnob::startedDragging();
}

void ModulationKnob::stoppedDragging()
{
    if (! ownDragOpen)
        return;
    ownDragOpen = false;
    ParameterKnob::stoppedDragging();
}

double ModulationKnob::snapValue (double attemptedValue, DragMode dragMode)
{
    // The depth moves freely, whatever steps the knob's own parameter takes.
    return depthMode ? attemptedValue : ParameterKnob::snapValue (attemptedValue, dragMode);
}

void ModulationKnob::valueChanged()
{
    if (! depthMode)
    {
        ParameterKnob::valueChanged();
        return;
    }

    // The range is -2..2 here. Knob at 0.3, amount 0.2, dragged to 0.8: the difference of 0.5
    // gives amount 0.7, clamped to -1..1.
    const float moved = (float) getValue();
    // The knob keeps showing its own value: only the depth follows the drag.
    setValue (sliderValueAtMouseDown, juce::dontSendNotification);

    auto* depth = getModulationParameter();
    if (depth == nullptr)
        return;
    depthMoved = true;
    setModulationAmount (juce::jlimit (-1.0f, 1.0f, depthAtMouseDown + (moved - sliderValueAtMouseDown)));

    if (auto* engine = findProcessor (this))
        if (auto* window = engine->getOpenEditor())
            window->showParameterInStatusBar (depth);
}

//==============================================================================
void ModulationKnob::mouseDown (const juce::MouseEvent& event)
{
    // A press the toolkit never saw released would otherwise leave a depth gesture open.
    endDepthGesture();

    depthMode = event.mods.isCtrlDown() || event.mods.isRightButtonDown();
    sliderValueAtMouseDown = (float) getValue();
    depthAtMouseDown = getModulationAmount();
    depthMoved = false;

    if (depthMode)
    {
        // Over -2..2 at three times the distance: a whole-range move of the amount takes
        // one and a half of the knob's own drags.
        setMouseDragSensitivity (3 * savedSensitivity);
        // Interval 0, together with snapValue passing depth values through, lets the drag move
        // smoothly.
        setRange (-2.0, 2.0, 0.0);
        if (auto* depth = getModulationParameter())
        {
            // The gesture spans the whole drag and is closed by endDepthGesture on release or at
            // the next press.
            depth->beginGesture();
            depthGestureParameter = depth;
        }
    }
    else
    {
        setMouseDragSensitivity (savedSensitivity);
        setRange (savedMinimum, savedMaximum, savedInterval);
    }

    notifyEditorMouseDown (event);
    juce::Slider::mouseDown (event);
}

void ModulationKnob::mouseDrag (const juce::MouseEvent& event)
{
    if (isEnabled())
        juce::Slider::mouseDrag (event);
    // During a depth drag the status bar keeps showing the depth.
    if (! depthMode)
        notifyEditorMouseDrag (event);
}

void ModulationKnob::mouseUp (const juce::MouseEvent& event)
{
    // After a depth drag the window hears nothing of the release: no context menu opens.
    if (! depthMoved)
        notifyEditorMouseUp (event);
    // The slider closes its drag; the knob's own gesture is not touched by a depth drag.
    juce::Slider::mouseUp (event);

    // Every release leaves the knob in value mode with its own range and sensitivity restored.
    endDepthGesture();
    depthMoved = false;
    depthMode = false;
    setMouseDragSensitivity (savedSensitivity);
    setRange (savedMinimum, savedMaximum, savedInterval);
}

void ModulationKnob::endDepthGesture()
{
    if (depthGestureParameter == nullptr)
        return;
    auto* depth = depthGestureParameter;
    depthGestureParameter = nullptr;
    // The gesture may already be closed; this guard ends it at most once.
    if (depth->isGestureOpen())
        depth->endGesture (true);
}

void ModulationKnob::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (event.mods.isCtrlDown())
    {
        // Pointed at the current slot on each wheel event, since the selected link may have
        // changed.
        depthWheelHandler.setParameter (getModulationParameter());
        depthWheelHandler.wheel (event, wheel, false);
    }
    else if (! depthMode)
    {
        wheelHandler.wheel (event, wheel, false);
    }
}

//==============================================================================
void ModulationKnob::paint (juce::Graphics& g)
{
    ParameterKnob::paint (g);
    if (ring == nullptr || ring->getFrameCount() < 1)
        return;

    // Value 0.4 with amount 0.3 ends at 0.7; value 0.9 with amount 0.3 is clamped to 1. When end
    // equals value, as with value 1 and a positive amount, there is nothing to draw.
    const float value = juce::jlimit (0.0f, 1.0f, (float) getValue());
    const float end = juce::jlimit (0.0f, 1.0f, value + getModulationAmount());
    if (end == value)
        return;

    juce::Graphics::ScopedSaveState saved (g);
    juce::Path segment;
    // The pie between the two angles clips the ring frame to the modulated arc; angleFor (0.5) is
    // 0, which is twelve o'clock.
    segment.addPieSegment (0.0f, 0.0f, (float) getWidth(), (float) getHeight(), angleFor (end), angleFor (value), 0.0f);
    g.reduceClipRegion (segment);
    // The frame follows the value: with 101 frames, value 0.4 picks frame 40.
    ring->drawFrame (g, ring->clampFrame ((int) ((float) (ring->getFrameCount() - 1) * value)), getLocalBounds());
}

} // namespace zarvo
