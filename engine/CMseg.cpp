#include "engine/CMseg.h"

#include "engine/ModulatorTiming.h"

#include <cmath>

namespace zarvo
{

using modulatorTiming::limited;

namespace
{
/** True for a whole-step part that is odd (1, 3, 5, ...); false for times too large to have
    odd whole parts and for anything not finite. */
bool hasOddWholePart (float t) noexcept
{
    if (! (std::abs (t) < 16777216.0f))
        return false;
    return ((long) t) % 2 != 0;
}
} // namespace

// A new curve aligns to the host position at its first Mono Sync update.
CMseg::CMseg() noexcept : MsegSlotControls (true)
{
    times.fill (-1.0f);
    levels.fill (0.0f);
    curves.fill (0.0f);
    playTimes.fill (-1.0f);
}

float CMseg::shuffledTime (const float* pointTimes, int numUsed, float loopEnd, int index, float amount) noexcept
{
    const float t = pointTimes[index];
    if (! (amount > 0.0f) || index <= 0 || index >= numUsed - 1 || ! hasOddWholePart (t))
        return t;

    float e = loopEnd;
    for (int j = index + 1; j < numUsed; ++j)
        if (pointTimes[j] > t)
        {
            e = pointTimes[j];
            break;
        }

    float result = t + amount;
    result = e < result ? e : result;
    result = loopEnd < result ? loopEnd : result;
    return result > -1000.0f ? result : -1000.0f;
}

float CMseg::shuffledTime (int index) const noexcept
{
    if (index < 0 || index >= kMaxMsegPoints)
        return -1.0f;
    return shuffledTime (times.data(), numUsedPoints, endTime, index, shuffle);
}

float CMseg::tensionFromKnob (float knob) noexcept
{
    const float x = 2.0f * limited (knob, 0.0f, 1.0f, 0.5f) - 1.0f;
    return x < 0.0f ? (x - 1.0f) * 0.5f : x - 0.5f;
}

void CMseg::setPoints (const MsegPoints& points, uint32_t changeCount) noexcept
{
    if (pointsCounted && changeCount == pointsChangeCount)
        return;
    setPoints (points);
    pointsChangeCount = changeCount;
    pointsCounted = true;
}

void CMseg::setPoints (const MsegPoints& points) noexcept
{
    pointsCounted = false;
    playTimesValid = false;

    numUsedPoints = 0;
    float previous = 0.0f;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const MsegPoint& p = points[i];
        // A negative time ends the curve; one that is not a number ends it too.
        if (numUsedPoints == (int) i && p.time >= 0.0f)
        {
            float t = p.time < maxTime ? p.time : maxTime;
            t = t < previous ? previous : t;
            previous = t;
            times[i] = t;
            levels[i] = limited (p.level, 0.0f, 1.0f, 0.0f);
            curves[i] = limited (p.curve, -1.0f, 1.0f, 0.0f);
            ++numUsedPoints;
        }
        else
        {
            times[i] = -1.0f;
            levels[i] = 0.0f;
            curves[i] = 0.0f;
            playTimes[i] = -1.0f;
        }
    }
    // The loop ends at the last point (at 1 without points).
    endTime = numUsedPoints > 0 ? times[(size_t) numUsedPoints - 1] : 1.0f;
    updatePlayTimes();
}

void CMseg::updatePlayTimes() noexcept
{
    if (playTimesValid && playTimesShuffle == shuffle)
        return;
    playTimesValid = true;
    playTimesShuffle = shuffle;

    // shuffledTime for every point in one backward pass: the times are in order, so the first
    // later time above a point's is the next point's time, or (for equal times) the one the
    // next point found.
    float laterTime = endTime;
    for (int i = numUsedPoints - 1; i >= 0; --i)
    {
        const auto k = (size_t) i;
        const float t = times[k];
        if (i + 1 < numUsedPoints && times[k + 1] > t)
            laterTime = times[k + 1];

        float played = t;
        if (shuffle > 0.0f && i > 0 && i < numUsedPoints - 1 && hasOddWholePart (t))
        {
            played = t + shuffle;
            played = laterTime < played ? laterTime : played;
            played = endTime < played ? endTime : played;
        }
        playTimes[k] = played;
    }
}

void CMseg::setTension (float offset) noexcept { tension = limited (offset, -1.0f, 1.0f, 0.0f); }
void CMseg::setJumpHoldMs (float ms) noexcept { jumpHoldMs = limited (ms, 0.0f, 1000.0f, defaultJumpHoldMs); }

void CMseg::reset() noexcept
{
    clock.positionChanged = true;
    position = 0.0;
    currentIndex = 0;
    smoothed = 0.0f;
    output = 0.0f;
}

void CMseg::copyState (const CMseg& other) noexcept
{
    clock.followTimingOf (other.clock);
    position = other.position;
    currentIndex = other.currentIndex;
    smoothed = other.smoothed;
    output = other.output;
}

int CMseg::nextValidIndex (int index) const noexcept
{
    const int next = index + 1;
    return next < numUsedPoints ? next : 0;
}

int CMseg::findSegment (double atPosition) const noexcept
{
    // The last point at or before the position, but never the last point: it only closes
    // the loop.
    int found = 0;
    for (int i = 1; i < numUsedPoints - 1; ++i)
        if (times[(size_t) i] <= atPosition)
            found = i;
    return found;
}

void CMseg::setPosition (float steps) noexcept
{
    position = limited (steps, 0.0f, maxTime, 0.0f);
    if (position < currentTime)
    {
        currentIndex = findSegment (position);
        nextIndex = nextValidIndex (currentIndex);
        loadSegment();
    }
}

void CMseg::loadSegment() noexcept
{
    const auto c = (size_t) currentIndex, n = (size_t) nextIndex;
    currentTime = playTimes[c];
    currentLevel = levels[c];
    nextTime = playTimes[n];
    nextLevel = levels[n];
    nextCurve = curves[n];

    // Per segment rather than per sample: the bend's q (from -12.4 to -0.08) and the length.
    const float h = limited (nextCurve + tension, -1.0f, 1.0f, 0.0f);
    segmentQ = 1.0f - 1.0f / ((1.0f - 0.85f * h) * 0.5f);
    inverseLength = nextTime != currentTime ? 1.0f / (nextTime - currentTime) : 0.0f;
}

void CMseg::update() noexcept
{
    if (! on)
        return;

    increment = stepIncrement();
    jumpHold = jumpHoldMs * 0.001f * clock.sampleRate * increment;

    if (takeRealignment())
    {
        position = modulatorTiming::loopPosition (endTime, increment, clock.songPosition);
        currentIndex = findSegment (position);
    }

    updatePlayTimes();

    if (currentIndex >= numUsedPoints)
        currentIndex = findSegment (position);
    nextIndex = nextValidIndex (currentIndex);
    loadSegment();

    smoothingCoefficient = modulatorTiming::smoothingCoefficient (smooth, clock.sampleRate);
}

void CMseg::advanceSegment() noexcept
{
    const float segmentEnd = nextTime;
    currentIndex = nextValidIndex (currentIndex);
    nextIndex = nextValidIndex (currentIndex);
    // At the end the last point only closes the loop: play on from point 0.
    if (nextIndex < currentIndex)
    {
        currentIndex = nextIndex;
        nextIndex = nextValidIndex (currentIndex);
    }
    loadSegment();
    // The overshoot carries over.
    position = position - segmentEnd + currentTime;
}

float CMseg::curveValue() const noexcept
{
    if (nextTime == currentTime)
        return nextLevel;

    const float elapsed = (float) (position - currentTime);
    if (elapsed < jumpHold)
        return currentLevel;

    // Limited, so a segment shorter than one sample's advance cannot divide by nearly 0.
    const float g = limited (elapsed * inverseLength, 0.0f, 1.0f, 1.0f);
    // q < 0, so the denominator stays between -q and 1 over g = 0..1.
    return currentLevel + (nextLevel - currentLevel) * g / (segmentQ * (g - 1.0f) + g);
}

float CMseg::process() noexcept
{
    if (! on)
        return 0.0f;

    float value;
    if (numUsedPoints >= 2 && endTime > playTimes[0])
    {
        // Several segments may end within one sample (jumps, points closer than the advance);
        // at most one round of the curve is walked, so the work stays bounded.
        for (int n = 0; nextTime <= position && n <= numUsedPoints; ++n)
            advanceSegment();
        if (nextTime <= position)
            position = currentTime;
        value = curveValue();
        position += increment;
    }
    else
    {
        // A curve without length holds where it ends.
        value = numUsedPoints > 0 ? levels[(size_t) numUsedPoints - 1] : 0.0f;
        position = 0.0;
    }

    smoothed += (value - smoothed) * smoothingCoefficient;
    if (! std::isfinite (smoothed))
        smoothed = 0.0f;
    output = smoothed;
    return output;
}

} // namespace zarvo
