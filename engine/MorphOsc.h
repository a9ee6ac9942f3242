#pragma once

#include "engine/HarmonicOsc.h"
#include "engine/HarmonicTable.h"

namespace zarvo
{

/** A HarmonicOsc whose spectrum is read from a table of key-framed frames, blended between
    the two frames around a morph position (0 reads frame 0, 1 reads frame 15). The sub
    oscillator is one of these; the full oscillator builds on it.

    Audio thread only. The table is not owned: the owner points it at the active copy of a
    shared table once per sub-block, and nothing writes that copy meanwhile. */
class MorphOsc : public HarmonicOsc
{
public:
    static constexpr int lastFrame = 15;

    explicit MorphOsc (WaveBuildShare* share = nullptr) : HarmonicOsc (share) {}

    /** The 128 harmonics at the morph position. A table of another shape is read within its
        bounds (missing harmonics are 0); with no table nothing is written. Harmonic 128 is
        always silent: a frame holds 127 harmonics. */
    void fillHarmonics (float* magnitudes, float* phases) override;

    const HarmonicTable* harmonicTable = nullptr;

    /** Morph position 0..1; values outside are limited, one that is not a number reads 0. */
    float position = 0.0f;
};

} // namespace zarvo
