#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zarvo
{

/** Bit pattern that marks a key frame in value 0 of a magnitude frame. It is compared as an
    integer, never as a float, so a value that differs in its last bits is not a marker. */
constexpr uint32_t kKeyFrameMarker = 0x2cb5da75u;

/** A stack of frames, each a row of harmonic magnitudes and a row of phases (in cycles).
    Value 0 of a magnitude frame is the key-frame slot; values 1 .. valuesPerFrame - 1 belong
    to harmonics 1 .. valuesPerFrame - 1. Frames that are not key frames are straight-line
    blends of the key frames around them.

    The flat form (the content of the table data blocks) is all magnitudes frame after
    frame, then all phases, marker slots included, as little-endian 32-bit floats. */
class HarmonicTable
{
public:
    /** Sizes below 1 become 1. Everything starts at zero, no frame is key. */
    HarmonicTable (int valuesPerFrame, int frameCount);

    int getValuesPerFrame() const noexcept { return valuesPerFrame; }
    int getFrameCount() const noexcept { return frameCount; }

    /** Number of floats (and bytes) of the flat form. */
    int getFlatSize() const noexcept { return 2 * frameCount * valuesPerFrame; }
    size_t getFlatBytes() const noexcept { return (size_t) getFlatSize() * sizeof (float); }

    /** Frees the arrays; every operation afterwards does nothing and the getters return null. */
    void release();
    bool isReleased() const noexcept { return magnitudes.empty(); }

    /** Copies the flat form from flat (when not null; values that are not finite become 0),
        recomputes the average level of frame 0, makes frame 0 a key frame when there is
        none, and re-blends the frames. */
    void loadFrom (const float* flat) noexcept;

    /** Loads a flat form given as bytes. Content of any other size than getFlatBytes() is
        ignored (the table is left exactly as it was) and false is returned. */
    bool loadFromBytes (const void* data, size_t numBytes) noexcept;

    /** Writes the flat form; nothing when flat is null. */
    void copyTo (float* flat) const noexcept;
    std::vector<float> toFlat() const;

    /** The saw spectrum in frame 0, the only key frame, copied to every frame. The average
        level is left as it was. */
    void reset() noexcept;

    bool isKeyFrame (int frame) const noexcept;

    /** The first key frame after frame (frame is limited to -1 .. frameCount - 1, so -1 finds
        the first of the table), or -1 when there is none. */
    int findNextKeyFrame (int frame) const noexcept;

    void setKeyFrame (int frame, bool key) noexcept;

    /** Value 1 of the frame (harmonic 1), valuesPerFrame - 1 values. */
    float* getMagnitudes (int frame) noexcept;
    float* getPhases (int frame) noexcept;
    const float* getMagnitudes (int frame) const noexcept;
    const float* getPhases (int frame) const noexcept;

    /** Whole frames, marker slot included (for the display renderings and tests). */
    const float* getMagnitudeFrame (int frame) const noexcept;
    const float* getPhaseFrame (int frame) const noexcept;

    /** Moves a whole frame (marker included) to another index, sliding the frames between
        one step towards where it came from, then re-blends. */
    void moveFrame (int from, int to) noexcept;

    /** Rebuilds every frame that is not a key frame from the key frames around it. */
    void interpolateFrames() noexcept;

    /** Mean magnitude of frame 0 as of the last loadFrom (sum over valuesPerFrame). */
    float getAverageLevel() const noexcept { return averageLevel; }

private:
    int clampFrame (int frame) const noexcept;
    float* magnitudeFrame (int frame) noexcept { return magnitudes.data() + (size_t) frame * (size_t) valuesPerFrame; }
    float* phaseFrame (int frame) noexcept { return phases.data() + (size_t) frame * (size_t) valuesPerFrame; }
    void copyHarmonics (int from, int to) noexcept;
    void blendHarmonics (int frame, int a, int b) noexcept;
    void computeAverageLevel() noexcept;

    int valuesPerFrame;
    int frameCount;
    std::vector<float> magnitudes, phases, scratch;
    float averageLevel = 0.0f;
};

} // namespace zarvo
