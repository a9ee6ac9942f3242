/*
 * Turns mouse-wheel events into values for a bound parameter. ParameterMouseWheelHandler passes
 * each event through the inherited applyWheel. It sends the value to the parameter and the host
 * only when the rounded value changed and no mouse button is held. The first event of a burst
 * opens a gesture and starts a 100 ms timer, and the timer closes the gesture once events stop. A
 * parameter listener picks up changes made elsewhere.
 */
#include "controls/MouseWheelHandler.h"

#include "controls/UiEnvironment.h"
#include "core/BaseParameter.h"

#include <cmath>

namespace zarvo
{

bool MouseWheelHandler::applyWheel (const juce::MouseWheelDetails& wheel, bool invert) noexcept
{
    // Example: a range of 0..127 gives a step of 12.7, so deltaY 0.02 adds 0.254. From 10.0 the
    // value reaches 10.254, which still rounds to 10, so the call returns false and keeps the
    // value. The next event gives 10.508, which rounds to 11 and returns true.
    const float step = (maximum - minimum) / 10.0f;
    float delta = wheel.deltaY;
    if (std::abs (wheel.deltaX) > std::abs (wheel.deltaY))
        delta = -wheel.deltaX;

    const float direction = wheel.isReversed ? -1.0f : 1.0f;
    float change = delta * step * direction;
    if (invert)
        change = -change;

    const float old = value;
    value = value + change;

    // nearbyint rounds halves to even, so 0.5 still counts as 0.
    if (std::nearbyint (value) == std::nearbyint (old))
        return false;

    value = juce::jlimit (minimum, maximum, value);
    return true;
}

ParameterMouseWheelHandler::ParameterMouseWheelHandler (BaseParameter* p)
{
    lastEventTime = UiEnvironment::get().getMillisecondCounter();
    bindTo (p);
}

ParameterMouseWheelHandler::~ParameterMouseWheelHandler()
{
    stopTimer();
    const juce::ScopedLock scope (lock);
    closeBurst();
    if (parameter != nullptr)
        parameter->removeListener (this);
}

void ParameterMouseWheelHandler::bindTo (BaseParameter* newParameter)
{
    parameter = newParameter;
    if (parameter == nullptr)
    {
        minimum = 0.0f;
        maximum = 1.0f;
        value = 0.0f;
        return;
    }
    parameter->addListener (this);
    minimum = parameter->getMinimum();
    maximum = parameter->getMaximum();
    value = parameter->getCurrentValue();
}

void ParameterMouseWheelHandler::closeBurst()
{
    if (! burstOpen)
        return;
    burstOpen = false;
    stopTimer();
    if (parameter != nullptr && parameter->isGestureOpen())
        parameter->endGesture (true);
}

void ParameterMouseWheelHandler::setParameter (BaseParameter* newParameter)
{
    if (newParameter == parameter)
        return;

    const juce::ScopedLock scope (lock);
    closeBurst();
    if (parameter != nullptr)
        parameter->removeListener (this);
    bindTo (newParameter);
}

void ParameterMouseWheelHandler::wheel (const juce::MouseEvent& event, const juce::MouseWheelDetails& details, bool invert)
{
    if (parameter == nullptr)
        return;

    const juce::ScopedLock scope (lock);
    if (! burstOpen)
    {
        parameter->beginGesture();
        burstOpen = true;
        startTimer (100);
    }

    if (applyWheel (details, invert) && ! event.mods.isAnyMouseButtonDown())
    {
        parameter->setValue (value);
        parameter->notifyHost();
    }

    lastEventTime = UiEnvironment::get().getMillisecondCounter();
}

void ParameterMouseWheelHandler::timerCallback()
{
    if (parameter == nullptr)
        return;

    const juce::ScopedLock scope (lock);
    const uint32_t now = UiEnvironment::get().getMillisecondCounter();
    // A burst stays open while its last event is at most burstEndMs old; with the 100 ms timer, it
    // closes on the first tick past that.
    if (burstOpen && millisecondsBetween (lastEventTime, now) > burstEndMs)
        closeBurst();
}

void ParameterMouseWheelHandler::parameterChanged (BaseParameter* changed)
{
    // Taking the parameter's value also drops any fraction the wheel had added up.
    if (changed == parameter && parameter != nullptr)
        value = parameter->getCurrentValue();
}

} // namespace zarvo
