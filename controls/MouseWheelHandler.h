#pragma once

#include "core/ParameterListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace zarvo
{

class BaseParameter;

/** Turns wheel movements into a value that moves by a tenth of its range per unit of wheel
    delta, and reports a change only when the value's nearest integer changes; small movements
    add up over several events. The toolkit's deltas are used as they come. */
struct MouseWheelHandler
{
    float value = 0.0f;
    float minimum = 0.0f;
    float maximum = 1.0f;

    /** Applies one wheel event (invert: wheel-up lowers the value). Returns whether the rounded
        value changed; only then is the value clamped to the range. */
    bool applyWheel (const juce::MouseWheelDetails& wheel, bool invert) noexcept;
};

/** A wheel handler bound to a parameter: each burst of wheel events becomes one host gesture,
    and so one undo step, closed once no event came for 300 ms.

    Message thread only (wheel events, timer and listener calls). */
class ParameterMouseWheelHandler : public MouseWheelHandler,
                                   private juce::Timer,
                                   private ParameterListener
{
public:
    static constexpr uint32_t burstEndMs = 300;

    explicit ParameterMouseWheelHandler (BaseParameter* parameter);
    /** Ends a burst still open, so a window closed mid-burst leaves no gesture open. */
    ~ParameterMouseWheelHandler() override;

    /** One wheel event from the owning widget. While a mouse button is held the wheel value
        moves but the parameter does not. */
    void wheel (const juce::MouseEvent& event, const juce::MouseWheelDetails& details, bool invert);

    /** Binds to another parameter (or none), closing a burst open on the old one. */
    void setParameter (BaseParameter* parameter);
    BaseParameter* getParameter() const noexcept { return parameter; }

    bool isBurstOpen() const noexcept { return burstOpen; }

    /** Closes the burst once its last event is more than 300 ms old (the 100 ms timer). */
    void timerCallback() override;

private:
    void parameterChanged (BaseParameter* changed) override;
    void bindTo (BaseParameter* newParameter);
    void closeBurst();

    BaseParameter* parameter = nullptr;
    juce::CriticalSection lock;
    bool burstOpen = false;
    uint32_t lastEventTime = 0;
};

} // namespace zarvo
