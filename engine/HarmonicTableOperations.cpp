/*
 * Provides in-place routines on spectrum arrays, plus audio analysis into a HarmonicTable. The
 * analysis splits the samples into one share per frame and runs a forward FFT over each share's
 * windows, summing magnitudes and accumulating phases in cycles. It can weight each bin by its
 * index, then normalises the peak and stores the share as a key frame. Smoothing and sharpening
 * chain the filter with shiftValues, and sharpening runs between two reversals so the filter works
 * from the other end.
 */
#include "engine/HarmonicTableOperations.h"

#include "core/WavReader.h"
#include "dsp/FftwLibrary.h"
#include "dsp/MathConstants.h"
#include "engine/HarmonicTable.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zarvo
{

void fillSawSpectrum (float* values, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        values[i] = 1.0f / (float) (i + 1);
}

void fillSquareSpectrum (float* values, int count) noexcept
{
    // Only even indices are written, so the even harmonics keep whatever the array already held.
    for (int i = 0; i < count; i += 2)
        values[i] = 1.0f / (float) (i + 1);
}

void fillTriangleSpectrum (float* values, int count) noexcept
{
    for (int i = 0; i < count; i += 2)
    {
        const float n = (float) (i + 1);
        values[i] = 1.0f / (n * n);
    }
}

void clampValues (float* values, int count, float lo, float hi) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        // hi is applied before lo, so when lo > hi every value ends at lo; a NaN fails both tests
        // and is kept.
        if (values[i] > hi) values[i] = hi;
        if (values[i] < lo) values[i] = lo;
    }
}

void normalizePeak (float* values, int count) noexcept
{
    float peak = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        if (! std::isfinite (values[i]))
            values[i] = 0.0f;
        peak = std::max (peak, std::abs (values[i]));
    }

    // Example: {0.5, -2, NaN} becomes {0.5, -2, 0} with peak 2 and scale 0.5, giving {0.25, -1,
    // 0}.
    const float scale = peak > 0.0f ? 1.0f / peak : 1.0f;
    for (int i = 0; i < count; ++i)
    {
        const float v = values[i] * scale;
        values[i] = std::abs (v) < 1e-10f ? 0.0f : v;
    }
}

void reverseValues (float* values, int count)
{
    if (count > 1)
        std::reverse (values, values + count);
}

namespace
{
int wrapIndex (int index, int count) noexcept
{
    // The wrap formulas below hold for shifts smaller than the array; anything larger is
    // folded back so the reads stay inside it.
    if (index >= 0 && index < count)
        return index;
    // Example: index -3 with count 5 gives r = -3, which is returned as 2.
    const int r = index % count;
    return r < 0 ? r + count : r;
}
} // namespace

void shiftValues (float* values, int count, float s)
{
    if (count < 2 || ! std::isfinite (s) || std::abs (s) > 1.0e6f)
        return;

    // Each output is read from this copy, because it blends source neighbours that earlier steps
    // have already overwritten.
    const std::vector<float> src (values, values + count);

    for (int i = 0; i < count - 1; ++i)
    {
        // Position i reads from i - s; e.g. s = 0.25 at i = 3 gives p = 2.75, c = 2 and fr = 0.75,
        // so 0.25 of src[2] plus 0.75 of src[3].
        const float p = (float) i - s;
        const int c = (int) p;
        const float fr = p - (float) c;

        int a = c < 0 ? c + count - 1 : (c < count ? c : c - count);
        int b = c + 1 < 0 ? count + c : (c + 1 >= count ? c + 1 - count : c + 1);
        a = wrapIndex (a, count);
        b = wrapIndex (b, count);

        values[i] = (1.0f - fr) * src[(size_t) a] + fr * src[(size_t) b];
    }
}

void applyThreeTapFilter (float b, float d, float c, float* values, int count, float gain) noexcept
{
    float state0 = 0.0f, state1 = 0.0f;

    for (int n = 0; n <= count; ++n)
    {
        // Output n - 1 is written only after input n has been read, so the filter runs in place,
        // and a last pass with x = 0 flushes the final output. Example with b = d = gain = 1 and c
        // = 0 on {2, 4}: values[0] = 4 + 2 = 6, values[1] = 0 + 4 = 4.
        const float x = n < count ? values[n] : 0.0f;
        const float y = d * state0 + b * x + c * state1;
        if (n >= 1)
            values[n - 1] = y * gain;
        state0 = x;
        state1 = x;
    }
}

void smoothSpectrum (float* values, int count)
{
    applyThreeTapFilter (0.24858835f, 0.49707672f, 0.24858835f, values, count, 1.0f);
    shiftValues (values, count, 0.25f);
}

void sharpenSpectrum (float* values, int count)
{
    reverseValues (values, count);
    applyThreeTapFilter (-0.19863856f, 0.6028229f, -0.19863856f, values, count, 4.0f);
    shiftValues (values, count, -0.5f);
    reverseValues (values, count);
}

void resampleCubic (float* dst, int dstCount, const float* src, int srcCount) noexcept
{
    if (dstCount < 1)
        return;

    if (srcCount < 1)
    {
        std::fill (dst, dst + dstCount, 0.0f);
        return;
    }

    if (dstCount == 1)
    {
        dst[0] = src[0];
        return;
    }

    // Output i maps to source position ratio * i, so both ends line up; e.g. 5 source and 3 output
    // values give ratio 2, so output 1 is src[2] and output 2 is src[4].
    const float ratio = (float) (srcCount - 1) / (float) (dstCount - 1);

    for (int i = 0; i < dstCount; ++i)
    {
        const float a = ratio * (float) i;
        const int k = std::min ((int) std::floor (a), srcCount - 1);
        const float t = a - (float) k;

        const float x0 = k >= 1 ? src[k - 1] : 0.0f;
        const float x1 = src[k];
        const float x2 = k < srcCount - 1 ? src[k + 1] : 0.0f;
        const float x3 = k < srcCount - 2 ? src[k + 2] : 0.0f;

        const float m0 = (x2 - x0) * 0.5f;
        const float m1 = (x3 - x1) * 0.5f;
        dst[i] = x1 + m0 * t + (3.0f * (x2 - x1) - 2.0f * m0 - m1) * t * t
                 + (2.0f * (x1 - x2) + m0 + m1) * t * t * t;
    }
}

namespace
{
float fractionalPart (float x) noexcept
{
    const float f = x - std::floor (x);
    // x - floor (x) can round to 1 for a tiny negative x; that result is folded to 0.
    return f < 1.0f ? f : 0.0f;
}

/** The first n bins of a frame's share of samples: the magnitudes summed and the phases
    accumulated over its windows of the plan's size (a short last window stretched to it). */
void analyzeShare (FftPlan& plan, const float* source, int share, int n, std::vector<float>& window,
                   std::vector<float>& mag, std::vector<float>& ph)
{
    const int N = (int) window.size();
    std::fill (mag.begin(), mag.end(), 0.0f);
    std::fill (ph.begin(), ph.end(), 0.0f);

    for (int start = 0; start < share; start += N)
    {
        // A short last window of m samples is stretched to N by cubic resampling, so every FFT
        // sees N values.
        const int m = std::min (N, share - start);
        if (m == N)
            std::copy_n (source + start, N, window.begin());
        else
            resampleCubic (window.data(), N, source + start, m);

        FftComplex* in = plan.getInput();
        for (int i = 0; i < N; ++i)
            in[i] = { std::isfinite (window[(size_t) i]) ? window[(size_t) i] : 0.0f, 0.0f };

        plan.execute();

        const FftComplex* out = plan.getOutput();
        for (int k = 0; k < n; ++k)
        {
            const float re = out[k].re, im = out[k].im;
            mag[(size_t) k] += std::sqrt (re * re + im * im);

            // The angle is offset by three quarters of a turn, folded to non-negative and turned
            // into cycles, then added to the earlier windows' phase modulo 1.
            float t = std::atan2 (im, re) - kThreeHalfPiF;
            while (t < 0.0f)                    // at most three turns: atan2 is within +-pi
                t += kTwoPiF;
            ph[(size_t) k] = fractionalPart (t / kTwoPiF + ph[(size_t) k]);

            if (mag[(size_t) k] < 1e-9f)
                mag[(size_t) k] = 0.0f;
        }
    }
}

/** Harmonic k weighted by k: the magnitude scaled, the phase turned k times. */
void weightByHarmonic (std::vector<float>& mag, std::vector<float>& ph, int n)
{
    for (int k = 0; k < n; ++k)
    {
        // Bin 0 gets weight 0 and drops out; the phase of bin k is multiplied by k and wrapped to
        // 0 .. 1.
        mag[(size_t) k] *= (float) k;
        ph[(size_t) k] = fractionalPart ((float) k * ph[(size_t) k]);
        if (mag[(size_t) k] < 1e-9f)
            mag[(size_t) k] = 0.0f;
    }
}

/** The n bins into the table's frame as a key frame, resampled when the sizes differ. */
void storeKeyFrame (HarmonicTable& table, int target, const std::vector<float>& mag, const std::vector<float>& ph, int n)
{
    const int V = table.getValuesPerFrame();
    float* magnitudes = table.getMagnitudes (target);
    float* phases = table.getPhases (target);

    // Bin k goes into value k + 1 of the frame; the default N = 2V meets this case, e.g. V = 256
    // gives N = 512 and n = 255.
    if (n + 1 == V)
    {
        std::copy_n (mag.begin(), n, magnitudes);
        std::copy_n (ph.begin(), n, phases);
    }
    else
    {
        resampleCubic (magnitudes, V - 1, mag.data(), n);
        resampleCubic (phases, V - 1, ph.data(), n);
    }

    // setKeyFrame also re-blends the whole table, once for each stored frame.
    table.setKeyFrame (target, true);
}
} // namespace

void analyzeAudioIntoTable (HarmonicTable& table, const float* samples, int sampleCount,
                            int frame, int fftSize, bool weight)
{
    if (table.isReleased() || samples == nullptr || sampleCount <= 0)
        return;

    const int V = table.getValuesPerFrame();
    // A negative fftSize picks 2V; sizes outside 4 .. 2^17, or tables with fewer than three
    // values, leave the table unchanged.
    const int N = fftSize < 0 ? 2 * V : fftSize;
    constexpr int maxFftSize = 1 << 17;
    if (N < 4 || N > maxFftSize || V < 3)
        return;

    const int n = N / 2 - 1;

    const int firstFrame = frame < 0 ? 0 : std::min (frame, table.getFrameCount() - 1);
    const int framesToFill = frame < 0 ? table.getFrameCount() : 1;
    // The samples are split evenly and the remainder of the division is not analysed; fewer
    // samples than frames give a share of 0 and no change.
    const int share = sampleCount / framesToFill;
    if (share == 0)
        return;

    FftPlan plan (N, FftPlan::Direction::forward);
    std::vector<float> mag ((size_t) N), ph ((size_t) N), window ((size_t) N);

    for (int f = 0; f < framesToFill; ++f)
    {
        analyzeShare (plan, samples + (size_t) f * (size_t) share, share, n, window, mag, ph);
        if (weight)
            weightByHarmonic (mag, ph, n);
        normalizePeak (mag.data(), n);
        storeKeyFrame (table, firstFrame + f, mag, ph, n);
    }
}

bool importWaveIntoTable (const std::filesystem::path& path, HarmonicTable& table,
                          int frame, int fftSize, bool weight)
{
    std::vector<float> samples;
    int64_t numFrames = 0;
    uint32_t sampleRate = 0;

    if (! loadWavMono (path, samples, numFrames, sampleRate) || samples.empty())
        return false;

    // The reader caps the frame count far below the int range.
    const int count = (int) std::min<int64_t> ((int64_t) samples.size(), maxWavFrames);
    // True once the file has loaded, whether or not the analysis then wrote any frame.
    analyzeAudioIntoTable (table, samples.data(), count, frame, fftSize, weight);
    return true;
}

} // namespace zarvo
