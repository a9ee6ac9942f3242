#pragma once

namespace zarvo
{

/** A processor that takes a host's parameter changes at their own samples inside a process
    call, every point of a parameter in order, instead of one value per call.

    The VST3 wrapper (platform/vst3) hands each point of the call's changes here before the
    call's audio; plain C++, so the wrapper needs nothing else of ours. */
class IHostParameterPoints
{
public:
    virtual ~IHostParameterPoints() = default;

    /** Audio thread, before the call's audio: the parameter at hostIndex moves to the
        normalised value offset samples into a call of callLength samples. An offset outside
        the call counts as its nearer end; a call without samples takes the value at once.
        Tells no listener there: they hear of it on the message thread. Never allocates,
        locks or waits. */
    virtual void addHostParameterPoint (int hostIndex, int offset, int callLength, float normalisedValue) noexcept = 0;
};

} // namespace zarvo
