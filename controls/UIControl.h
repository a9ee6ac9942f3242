#pragma once

#include <cstdint>
#include <vector>

namespace zarvo
{

class UIControl;

/** Told when a control's value changes with notification (user input, or the window syncing
    a selector). The argument is the control's UIControl part: compare it with the controls
    you hold. */
class UICOntrolListener
{
public:
    virtual ~UICOntrolListener() = default;
    virtual void uiControlChanged (UIControl* control) = 0;
};

/** The value interface of every widget that is not bound to a parameter: an integer value and
    listeners, which are told last added first. Message thread only. */
class UIControl
{
public:
    virtual ~UIControl() = default;

    /** Stores the value and, with notify, tells every listener, even when the value is the
        same as before. */
    virtual void setValue (int32_t newValue, bool notify);
    virtual int32_t getValue() const;

    /** Appends the listener unless it is null or already there. */
    void addListener (UICOntrolListener* listener);
    void removeListener (UICOntrolListener* listener);

    /** Tells every listener, last added first, without changing the value. */
    void sendChange();

private:
    std::vector<UICOntrolListener*> listeners;
    int32_t value = 0;
};

} // namespace zarvo
