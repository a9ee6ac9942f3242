#pragma once

namespace zarvo
{

/** The coefficients of a tone shelf: a treble shelf (gain b² above 4000·b Hz) followed by a
    bass shelf (gain a² below 65/a Hz). They depend only on the two gains and the rate, so
    shelves that share their gains compute them once per sample and share them. */
struct ToneShelfCoefficients
{
    float trebleGain = 1.0f, trebleInput1 = 0.0f, treblePole = 0.0f;
    float bassInput = 1.0f, bassInput1 = 0.0f, bassPole = 0.0f;

    /** bassGain a and trebleGain b as amplitude roots of the shelf gains; a must not be 0. */
    static ToneShelfCoefficients design (float bassGain, float trebleGain, float inverseRate) noexcept;
};

/** One channel of the bass and treble shelf pair. */
class CToneShelf
{
public:
    float process (float x, const ToneShelfCoefficients& c) noexcept
    {
        const float u = c.trebleGain * x + c.trebleInput1 * trebleX1 + c.treblePole * trebleY1;
        trebleX1 = x;
        trebleY1 = u;
        const float z = c.bassInput * u + c.bassInput1 * bassX1 + c.bassPole * bassY1;
        bassX1 = u;
        bassY1 = z;
        return z;
    }

    float process (float x, float bassGain, float trebleGain, float inverseRate) noexcept
    {
        return process (x, ToneShelfCoefficients::design (bassGain, trebleGain, inverseRate));
    }

    void reset() noexcept { trebleX1 = trebleY1 = bassX1 = bassY1 = 0.0f; }

    /** Clears the histories when one of them is not finite. */
    void forgetNonFiniteState() noexcept;

private:
    float trebleX1 = 0.0f, trebleY1 = 0.0f;
    float bassX1 = 0.0f, bassY1 = 0.0f;
};

/** The same shelf pair for two channels, with separate histories. */
class CStereoToneShelf
{
public:
    void process (float& left, float& right, const ToneShelfCoefficients& c) noexcept
    {
        left = leftShelf.process (left, c);
        right = rightShelf.process (right, c);
    }

    void reset() noexcept
    {
        leftShelf.reset();
        rightShelf.reset();
    }

    void forgetNonFiniteState() noexcept
    {
        leftShelf.forgetNonFiniteState();
        rightShelf.forgetNonFiniteState();
    }

private:
    CToneShelf leftShelf, rightShelf;
};

} // namespace zarvo
