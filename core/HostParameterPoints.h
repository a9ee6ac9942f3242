#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace zarvo
{

/** A host's parameter changes of one process call, each held until the sub-block that holds
    its sample, so that a change lands at the same sample at any host block length.

    Room for `capacity` points is reserved by prepare, before the audio runs. The points of a
    call beyond it keep only the newest value of each parameter, taken when the call ends, as
    though the host had sent them at the start of its next call. A call may render in more
    than one block (a host block longer than the prepared length): its points wait, shifted,
    for the block that holds them. Audio thread only once prepared: nothing allocates, locks
    or waits. */
class HostParameterPoints
{
public:
    /** The points one call may bring to land at their samples: one per sample of the longest
        block the plug-in is prepared for. */
    static constexpr int capacity = 8192;

    /** Reserves the room, with a late value for each of numParameters (not on the audio
        thread, and with no points held). */
    void prepare (int numParameters);

    /** A point of the current call, whose length is callLength (above 0): the parameter moves
        to value at offset samples into the call (an offset outside it counts as its nearer
        end). False when it could not be kept (not prepared, or a parameter beyond those
        prepared for): its value is then for the caller to take at once. */
    bool add (int parameter, int offset, int callLength, float value) noexcept;

    bool isEmpty() const noexcept { return next == points.size() && numLate == 0; }
    /** Whether any point is held that a later takeBefore may hand over. */
    bool holdsPoints() const noexcept { return next < points.size(); }

    /** Hands apply (parameter, value) every point held that falls before sample end of the
        current block, in time order: points at one sample in the order they came. */
    template <typename Apply>
    void takeBefore (int end, Apply&& apply) noexcept
    {
        if (added)
            sortAdded();
        for (; next < points.size() && points[next].offset < end; ++next)
            apply (points[next].parameter, points[next].value);
    }

    /** The current block has rendered length samples: the points left move on to the next
        block of the call; once the call has rendered all of its samples, every point left
        and then the late values are taken. */
    template <typename Apply>
    void endBlock (int length, Apply&& apply) noexcept
    {
        if (next == points.size())
        {
            // All taken: the room is free again for the next call.
            points.clear();
            next = 0;
        }
        if (isEmpty())
            return;
        callSamplesLeft -= length;
        if (callSamplesLeft <= 0)
        {
            takeAll (apply);
            return;
        }
        for (size_t i = next; i < points.size(); ++i)
            points[i].offset -= length;
    }

    /** Takes everything held now, in order (a call that renders no audio). */
    template <typename Apply>
    void takeAll (Apply&& apply) noexcept
    {
        takeBefore (std::numeric_limits<int>::max(), apply);
        for (int i = 0; i < numLate; ++i)
        {
            const auto parameter = lateParameters[(size_t) i];
            apply (parameter, lateValues[(size_t) parameter]);
            isLate[(size_t) parameter] = 0;
        }
        numLate = 0;
        points.clear();
        next = 0;
        callSamplesLeft = 0;
    }

private:
    struct Point
    {
        int offset;
        uint32_t order; // arrival, which keeps points at one sample in the order they came
        int parameter;
        float value;
    };

    void sortAdded() noexcept;

    std::vector<Point> points; // from next on, not yet taken
    size_t next = 0;
    bool added = false; // points came since the last sort
    int callSamplesLeft = 0;
    // The newest value of each parameter whose points did not fit, in the order they first
    // overflowed.
    std::vector<float> lateValues;
    std::vector<uint8_t> isLate;
    std::vector<int> lateParameters;
    int numLate = 0;
};

} // namespace zarvo
