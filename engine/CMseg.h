#pragma once

#include "engine/MsegBlocks.h"
#include "engine/MsegSlotControls.h"

#include <array>
#include <cstdint>

namespace zarvo
{

/** The curve modulator of an MSEG slot: plays a curve of up to 64 points in a loop measured
    in steps (one step is a note value at the host tempo, or a time in milliseconds), with
    bent segments, shuffle, a short hold of each segment's start level and output smoothing.

    The voice copies the points (setPoints) and sets the controls every sub-block while the
    slot is in use, then calls update; process runs once per sample. In "Mono" it hands over
    the shared position (setPosition); in "Mono Sync" a synced curve realigns itself to the
    host position at the first update after the position changed.

    Whatever the points hold (times that are not numbers, equal, descending or huge, 64 points
    at one time), the position and the output stay finite and each sample does bounded work.
    Audio thread only; nothing allocates. */
class CMseg : public MsegSlotControls
{
public:
    /** The largest time a point may have: the curve editor's 16 steps. */
    static constexpr float maxTime = 16.0f;
    static constexpr float defaultJumpHoldMs = 9.0f;

    /** No points (the first time is -1) until setPoints. */
    CMseg() noexcept;

    /** Where point index is played (and drawn) with shuffle 0..1: a point at an odd whole step
        (1, 3, 5, ...) that is neither the first nor the last of numUsedPoints moves later by
        the shuffle, never past the next later point or endTime. Other points keep their time. */
    static float shuffledTime (const float* times, int numUsedPoints, float endTime, int index, float shuffle) noexcept;

    /** The voice's tension knob (0..1, default 0.5) as the offset added to every segment's
        bend: -1 at 0, -0.5 at the default, 0.5 at 1. */
    static float tensionFromKnob (float knob) noexcept;

    /** Copies the points: the curve ends at the first time that is negative or not a number;
        times are kept in order (a time below the one before is raised to it) and within
        0..16, levels within 0..1 and curves within -1..1 (not a number gives 0). */
    void setPoints (const MsegPoints& points) noexcept;
    /** The same, skipped when changeCount is the count of the last call: the voice hands the
        points over every sub-block, with a count that moves whenever they change. */
    void setPoints (const MsegPoints& points, uint32_t changeCount) noexcept;

    /** Once per sub-block, after the controls: loop length, increment, the "Mono Sync"
        realignment, the current segment, the smoother. Does nothing while off. */
    void update() noexcept;
    /** One sample: the smoothed curve value (0 while off). */
    float process() noexcept;

    /** Note start: position, point and smoother back to 0; "Mono Sync" realigns at the next
        update. */
    void reset() noexcept;
    /** Legato hand-over: tempo, song position and its mark, position, current point, smoothed
        value and output. */
    void copyState (const CMseg& other) noexcept;

    /** The shared "Mono" position in steps (not finite counts as 0). A position before the
        current segment finds its segment again, so a restarted shared position is followed at
        once. */
    void setPosition (float steps) noexcept;

    /** The bend offset (see tensionFromKnob), limited to -1..1. */
    void setTension (float offset) noexcept;
    /** 0..1000 ms; a value that is not a number gives the default. */
    void setJumpHoldMs (float ms) noexcept;

    float getPosition() const noexcept { return (float) position; }
    float getOutput() const noexcept { return output; }
    float getEndTime() const noexcept { return endTime; }
    int getNumUsedPoints() const noexcept { return numUsedPoints; }
    int getCurrentIndex() const noexcept { return currentIndex; }
    float getIncrement() const noexcept { return increment; }
    float getSmoothingCoefficient() const noexcept { return smoothingCoefficient; }
    /** Where point index plays with this curve's points and shuffle. */
    float shuffledTime (int index) const noexcept;

private:
    int nextValidIndex (int index) const noexcept;
    int findSegment (double atPosition) const noexcept;
    void updatePlayTimes() noexcept;
    void loadSegment() noexcept;
    void advanceSegment() noexcept;
    float curveValue() const noexcept;

    std::array<float, kMaxMsegPoints> times, levels, curves;
    float tension = 0.0f;
    float jumpHoldMs = defaultJumpHoldMs;
    // In double: a float position near 16 steps moving 1/88200 step per sample would round
    // each advance by several per cent.
    double position = 0.0;
    int currentIndex = 0;
    float smoothed = 0.0f;
    float output = 0.0f;
    float increment = 0.0f;
    float endTime = 1.0f;
    float jumpHold = 0.0f;
    float smoothingCoefficient = 1.0f;
    int nextIndex = 0;
    float currentTime = 0.0f, currentLevel = 0.0f;
    float nextTime = 0.0f, nextLevel = 0.0f, nextCurve = 0.0f;
    float segmentQ = -1.0f, inverseLength = 0.0f;

    int numUsedPoints = 0;
    // Each point's shuffled time, worked out at every update (the points and the shuffle only
    // change there), so a segment change costs no search.
    std::array<float, kMaxMsegPoints> playTimes;
    bool playTimesValid = false;
    float playTimesShuffle = 0.0f;
    // The change count of the points last handed over, to skip the work when unchanged.
    uint32_t pointsChangeCount = 0;
    bool pointsCounted = false;
};

} // namespace zarvo
