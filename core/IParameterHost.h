#pragma once

namespace zarvo
{

/** What the parameter model and the MIDI map tell the host, by host index.

    The plug-in wrapper implements it; tests use a recording double. Gestures are told on the
    message thread only: hosts drop gestures that arrive from any other thread. */
class IParameterHost
{
public:
    virtual ~IParameterHost() = default;

    /** A user's (or a mapped controller's) edit of one parameter starts. */
    virtual void beginHostGesture (int hostIndex) = 0;
    /** The parameter's new normalised value, inside a gesture. */
    virtual void sendHostParameterChange (int hostIndex, float normalisedValue) = 0;
    virtual void endHostGesture (int hostIndex) = 0;
    /** Many values changed at once (a loaded state or preset): the host reads them all again.
        From whichever thread loaded the state. */
    virtual void refreshHostDisplay() = 0;
};

} // namespace zarvo
