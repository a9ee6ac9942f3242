/*
 * Holds frames of magnitudes and phases in two flat arrays, laid frame after frame, with slot 0 of
 * each magnitude frame holding a bit pattern that flags a key frame. Loading, resetting, marking
 * and moving all end in interpolateFrames, which rewrites every unmarked frame from the key frames
 * around it, so edits go to key frames and reads see blended ones. An empty magnitude array is the
 * released state that most public methods test first.
 */
#include "engine/HarmonicTable.h"

#include "engine/HarmonicTableOperations.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zarvo
{

namespace
{
uint32_t bitsOf (float value) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

// Carries the marker's bits into a float slot unchanged; isKeyFrame reads them back through bitsOf
// as an integer.
float markerValue() noexcept
{
    float value;
    std::memcpy (&value, &kKeyFrameMarker, sizeof value);
    return value;
}

// Sizes are bounded so that the flat form's byte count fits an int.
constexpr int maxValues = 1 << 20;
} // namespace

// frameCount is capped at maxValues divided by the clamped value count, so their product stays
// within maxValues; e.g. 1000 values and 2000 frames give 1048 frames.
HarmonicTable::HarmonicTable (int values, int frames)
    : valuesPerFrame (std::clamp (values, 1, maxValues)),
      frameCount (std::clamp (frames, 1, maxValues / std::clamp (values, 1, maxValues))),
      magnitudes ((size_t) valuesPerFrame * (size_t) frameCount),
      phases ((size_t) valuesPerFrame * (size_t) frameCount),
      scratch (2 * (size_t) valuesPerFrame)
{
}

void HarmonicTable::release()
{
    magnitudes = {};
    phases = {};
    scratch = {};
}

int HarmonicTable::clampFrame (int frame) const noexcept
{
    return std::clamp (frame, 0, frameCount - 1);
}

void HarmonicTable::loadFrom (const float* flat) noexcept
{
    if (isReleased())
        return;

    if (flat != nullptr)
    {
        // The flat form holds n magnitudes and then n phases, so the phases start at flat + n.
        const size_t n = magnitudes.size();
        std::memcpy (magnitudes.data(), flat, n * sizeof (float));
        std::memcpy (phases.data(), flat + n, n * sizeof (float));

        // Blocks come from files and hosts: a value that is not a number would poison
        // every rebuild that reads it.
        for (size_t i = 0; i < n; ++i)
        {
            if (! std::isfinite (magnitudes[i])) magnitudes[i] = 0.0f;
            if (! std::isfinite (phases[i]))     phases[i] = 0.0f;
        }
    }

    // Taken before a key frame is added and before re-blending, so it reflects frame 0 as loaded
    // even when interpolation then overwrites that frame.
    computeAverageLevel();

    // With no marker anywhere, frame 0 becomes the one key frame, and its loaded harmonics are
    // then copied to every other frame.
    if (findNextKeyFrame (-1) < 0)
        magnitudeFrame (0)[0] = markerValue();

    interpolateFrames();
}

bool HarmonicTable::loadFromBytes (const void* data, size_t numBytes) noexcept
{
    // The size is checked before any byte is copied, so a mismatched block leaves the table
    // untouched.
    if (isReleased() || data == nullptr || numBytes != getFlatBytes())
        return false;

    // The flat form is little-endian, as is every platform this is built for; going through
    // an aligned copy also keeps unaligned block bytes safe.
    const size_t n = magnitudes.size();
    std::memcpy (magnitudes.data(), data, n * sizeof (float));
    std::memcpy (phases.data(), static_cast<const char*> (data) + n * sizeof (float), n * sizeof (float));

    for (size_t i = 0; i < n; ++i)
    {
        if (! std::isfinite (magnitudes[i])) magnitudes[i] = 0.0f;
        if (! std::isfinite (phases[i]))     phases[i] = 0.0f;
    }

    // The values are already in place, so a null pointer makes loadFrom skip its copy and only
    // recompute the average, ensure a key frame and re-blend.
    loadFrom (nullptr);
    return true;
}

void HarmonicTable::copyTo (float* flat) const noexcept
{
    if (flat == nullptr || isReleased())
        return;

    const size_t n = magnitudes.size();
    std::memcpy (flat, magnitudes.data(), n * sizeof (float));
    std::memcpy (flat + n, phases.data(), n * sizeof (float));
}

std::vector<float> HarmonicTable::toFlat() const
{
    std::vector<float> flat (isReleased() ? 0 : (size_t) getFlatSize());
    copyTo (flat.data());
    return flat;
}

void HarmonicTable::reset() noexcept
{
    if (isReleased())
        return;

    std::fill (magnitudes.begin(), magnitudes.end(), 0.0f);
    std::fill (phases.begin(), phases.end(), 0.0f);
    // Only frame 0 gets the saw; the re-blend below copies it everywhere because frame 0 is the
    // one key frame.
    fillSawSpectrum (magnitudeFrame (0) + 1, valuesPerFrame - 1);
    magnitudeFrame (0)[0] = markerValue();
    interpolateFrames();
}

bool HarmonicTable::isKeyFrame (int frame) const noexcept
{
    if (isReleased())
        return false;
    // Frame indices outside the table read the nearest end frame.
    return bitsOf (magnitudes[(size_t) clampFrame (frame) * (size_t) valuesPerFrame]) == kKeyFrameMarker;
}

int HarmonicTable::findNextKeyFrame (int frame) const noexcept
{
    // A negative start begins the search at frame 0; a start at or past the last frame returns -1.
    for (int f = std::clamp (frame, -1, frameCount - 1) + 1; f < frameCount; ++f)
        if (isKeyFrame (f))
            return f;
    return -1;
}

void HarmonicTable::setKeyFrame (int frame, bool key) noexcept
{
    if (isReleased())
        return;

    // Clearing writes 0 into slot 0, and the re-blend then replaces the frame's harmonics with
    // values from the key frames around it.
    magnitudeFrame (clampFrame (frame))[0] = key ? markerValue() : 0.0f;
    interpolateFrames();
}

float* HarmonicTable::getMagnitudes (int frame) noexcept
{
    return isReleased() ? nullptr : magnitudeFrame (clampFrame (frame)) + 1;
}

float* HarmonicTable::getPhases (int frame) noexcept
{
    return isReleased() ? nullptr : phaseFrame (clampFrame (frame)) + 1;
}

const float* HarmonicTable::getMagnitudes (int frame) const noexcept
{
    return const_cast<HarmonicTable*> (this)->getMagnitudes (frame);
}

const float* HarmonicTable::getPhases (int frame) const noexcept
{
    return const_cast<HarmonicTable*> (this)->getPhases (frame);
}

const float* HarmonicTable::getMagnitudeFrame (int frame) const noexcept
{
    return isReleased() ? nullptr : const_cast<HarmonicTable*> (this)->magnitudeFrame (clampFrame (frame));
}

const float* HarmonicTable::getPhaseFrame (int frame) const noexcept
{
    return isReleased() ? nullptr : const_cast<HarmonicTable*> (this)->phaseFrame (clampFrame (frame));
}

void HarmonicTable::moveFrame (int from, int to) noexcept
{
    if (isReleased())
        return;

    from = clampFrame (from);
    to = clampFrame (to);
    if (from == to)
        return;

    const size_t v = (size_t) valuesPerFrame;
    auto saveFrame = [&] (int frame, float* dest) {
        std::copy_n (magnitudeFrame (frame), v, dest);
        std::copy_n (phaseFrame (frame), v, dest + v);
    };
    auto copyFrame = [&] (int src, int dst) {
        std::copy_n (magnitudeFrame (src), v, magnitudeFrame (dst));
        std::copy_n (phaseFrame (src), v, phaseFrame (dst));
    };

    // The moved frame is saved before the slide overwrites it; e.g. moving 1 to 3 saves frame 1,
    // copies 2 into 1 and 3 into 2, then writes the saved frame into 3.
    saveFrame (from, scratch.data());

    // The loop runs in the direction of the move, so each source frame is read before it is
    // overwritten.
    if (to > from)
        for (int f = from; f < to; ++f)
            copyFrame (f + 1, f);
    else
        for (int f = from; f > to; --f)
            copyFrame (f - 1, f);

    std::copy_n (scratch.data(), v, magnitudeFrame (to));
    std::copy_n (scratch.data() + v, v, phaseFrame (to));

    interpolateFrames();
}

void HarmonicTable::copyHarmonics (int from, int to) noexcept
{
    // Slot 0 is skipped, so the target keeps its own marker state.
    if (from == to)
        return;
    const size_t n = (size_t) valuesPerFrame - 1;
    std::copy_n (magnitudeFrame (from) + 1, n, magnitudeFrame (to) + 1);
    std::copy_n (phaseFrame (from) + 1, n, phaseFrame (to) + 1);
}

void HarmonicTable::blendHarmonics (int frame, int a, int b) noexcept
{
    // x is the fraction of the way from a to b; with a = 2, b = 6 and frame 3, x = 0.25 gives 0.75
    // of frame 2 plus 0.25 of frame 6.
    const float x = (float) (frame - a) / (float) (b - a);
    const float* ma = magnitudeFrame (a);
    const float* mb = magnitudeFrame (b);
    const float* pa = phaseFrame (a);
    const float* pb = phaseFrame (b);
    float* m = magnitudeFrame (frame);
    float* p = phaseFrame (frame);

    for (int k = 1; k < valuesPerFrame; ++k)
    {
        m[k] = (1.0f - x) * ma[k] + x * mb[k];
        p[k] = (1.0f - x) * pa[k] + x * pb[k];
    }
}

void HarmonicTable::interpolateFrames() noexcept
{
    if (isReleased())
        return;

    const int first = findNextKeyFrame (-1);

    // Without any key frame every frame repeats frame 0.
    if (first < 0)
    {
        for (int f = 1; f < frameCount; ++f)
            copyHarmonics (0, f);
        return;
    }

    int previous = -1;                          // last key frame at or before i
    int next = first;                           // first key frame after previous

    // Example: eight frames with keys at 2 and 5 copy frame 2 into frames 0 and 1, blend frames 3
    // and 4 at x = 1/3 and 2/3, and copy frame 5 into frames 6 and 7.
    for (int i = 0; i < frameCount; ++i)
    {
        if (i == next)
        {
            previous = next;
            next = findNextKeyFrame (i);
            continue;                           // a key frame keeps its values
        }

        if (previous < 0)
            copyHarmonics (first, i);
        else if (next < 0)
            copyHarmonics (previous, i);
        else
            blendHarmonics (i, previous, next);
    }
}

void HarmonicTable::computeAverageLevel() noexcept
{
    const float* m = magnitudeFrame (0);
    float sum = 0.0f;
    for (int k = 1; k < valuesPerFrame; ++k)
        sum += m[k];
    // The sum covers harmonics 1 .. V - 1 but divides by V; e.g. V = 4 with 1, 0.5 and 0.25 gives
    // 1.75 / 4 = 0.4375.
    averageLevel = sum / (float) valuesPerFrame;
}

} // namespace zarvo
