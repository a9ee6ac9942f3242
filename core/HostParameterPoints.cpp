#include "core/HostParameterPoints.h"

namespace zarvo
{

void HostParameterPoints::prepare (int numParameters)
{
    points.reserve ((size_t) capacity);
    const auto n = (size_t) std::max (0, numParameters);
    lateValues.assign (n, 0.0f);
    isLate.assign (n, 0);
    lateParameters.assign (n, 0);
    numLate = 0;
    points.clear();
    next = 0;
    callSamplesLeft = 0;
}

bool HostParameterPoints::add (int parameter, int offset, int callLength, float value) noexcept
{
    if (parameter < 0 || (size_t) parameter >= isLate.size() || callLength <= 0)
        return false;

    callSamplesLeft = callLength;
    if (points.size() < (size_t) capacity)
    {
        points.push_back ({ std::clamp (offset, 0, callLength - 1), (uint32_t) points.size(), parameter, value });
        added = true;
        return true;
    }

    // No room left in this call: the parameter's newest value waits for the call's end.
    if (isLate[(size_t) parameter] == 0)
    {
        isLate[(size_t) parameter] = 1;
        lateParameters[(size_t) numLate++] = parameter;
    }
    lateValues[(size_t) parameter] = value;
    return true;
}

void HostParameterPoints::sortAdded() noexcept
{
    added = false;
    // Hosts send one parameter's points after another's: in time order for the sub-blocks.
    std::sort (points.begin() + (std::ptrdiff_t) next, points.end(), [] (const Point& a, const Point& b) {
        return a.offset != b.offset ? a.offset < b.offset : a.order < b.order;
    });
}

} // namespace zarvo
