#pragma once

namespace zarvo
{

/** The small triangle oscillator of the global vibrato, read from the shared triangle table.
    The voice manager steps it once per sub-block. */
class TriangleLfo
{
public:
    /** increment = hertz / sampleRate (cycles per call); 0 when that is not a finite number. */
    void setRate (float sampleRate, float hertz) noexcept;

    /** The value at the current phase (interpolated), then advances the phase and keeps it
        within 0..1. */
    float next() noexcept;

    void setPhase (float newPhase) noexcept;
    float getPhase() const noexcept { return phase; }
    float getIncrement() const noexcept { return increment; }

private:
    float phase = 0.0f;
    float increment = 0.0f;
};

} // namespace zarvo
