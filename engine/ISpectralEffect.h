#pragma once

namespace zarvo
{

/** Changes an oscillator's spectrum while its wave is rebuilt: prepared once per rebuild,
    then called once per harmonic in ascending order with that harmonic's magnitude and phase
    (in cycles), which it may change. gain scales the rebuilt wave after peak normalisation,
    so an effect that thins out the spectrum can restore level. Runs on the audio thread and
    never allocates. */
class ISpectralEffect
{
public:
    virtual ~ISpectralEffect() = default;

    /** Called before every rebuild; clears whatever history the effect keeps. */
    virtual void prepare() {}

    /** harmonicIndex 0 is the fundamental (harmonic number harmonicIndex + 1). */
    virtual void process (int harmonicIndex, float* magnitude, float* phase) = 0;

    /** process for harmonic indices 0 .. count - 1 in ascending order, on arrays indexed by
        harmonic index: what a rebuild calls, once per effect. */
    virtual void processRange (int count, float* magnitudes, float* phases)
    {
        for (int k = 0; k < count; ++k)
            process (k, magnitudes + k, phases + k);
    }

    float amount = 0.0f;            // the oscillator's normalised FX amount, 0..1
    float pitch = 0.0f;             // note number of the oscillator being rebuilt
    float gain = 1.0f;              // level factor after normalisation
    float step = 1.0f / 128.0f;     // harmonic index k sits at position k * step
};

/** The base of an effect: its rebuild loop calls its own process directly, without a
    virtual call per harmonic. */
template <typename Effect>
class SpectralEffectLoop : public ISpectralEffect
{
public:
    void processRange (int count, float* magnitudes, float* phases) final
    {
        auto& effect = static_cast<Effect&> (*this);
        for (int k = 0; k < count; ++k)
            effect.Effect::process (k, magnitudes + k, phases + k);
    }
};

} // namespace zarvo
