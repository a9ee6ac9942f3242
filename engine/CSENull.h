#pragma once

#include "engine/ISpectralEffect.h"

namespace zarvo
{

/** The spectral slot of the FX modes that act on the samples instead: changes nothing. */
class CSENull : public ISpectralEffect
{
public:
    void prepare() override {}
    void process (int, float*, float*) override {}
    void processRange (int, float*, float*) override {}
};

} // namespace zarvo
