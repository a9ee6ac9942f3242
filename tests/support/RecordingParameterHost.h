#pragma once

#include "core/IParameterHost.h"

#include <vector>

namespace zarvo::test
{

/** A host that records what the parameter model tells it, in order, without a wrapper. */
class RecordingParameterHost : public IParameterHost
{
public:
    struct Call
    {
        char kind; // 'b'egin, 'v'alue, 'e'nd
        int hostIndex;
        float value;
        bool operator== (const Call& other) const
        {
            return kind == other.kind && hostIndex == other.hostIndex && value == other.value;
        }
    };

    RecordingParameterHost() { calls.reserve (4096); }

    void beginHostGesture (int hostIndex) override { calls.push_back ({ 'b', hostIndex, 0.0f }); }
    void sendHostParameterChange (int hostIndex, float value) override { calls.push_back ({ 'v', hostIndex, value }); }
    void endHostGesture (int hostIndex) override { calls.push_back ({ 'e', hostIndex, 0.0f }); }
    void refreshHostDisplay() override { ++displayRefreshes; }

    std::vector<Call> calls;
    int displayRefreshes = 0;
};

} // namespace zarvo::test
