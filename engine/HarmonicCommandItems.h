#pragma once

#include <vector>

namespace zarvo
{

class HarmonicTable;

/** One of the harmonic editor's repeatable transforms of a frame. Each has a forward and an
    opposite direction, so the editor's morph buttons can push a sound step by step either way.

    An item works on one frame of a table it does not own; both are set by setTarget and the
    item does nothing while it has no table. Value k of the frame's rows (k = 0 .. V - 2, V the
    table's values per frame) is harmonic k + 1. Random draws come from the program's 15-bit
    runtime generator, scaled to 0..1.

    Message thread only: the engine's shared tables are never passed here. */
class CommandItem
{
public:
    CommandItem() = default;
    CommandItem (const CommandItem&) = delete;
    CommandItem& operator= (const CommandItem&) = delete;
    virtual ~CommandItem() = default;

    void setTarget (HarmonicTable* newTable, int newFrame) noexcept;

    virtual void apply() = 0;
    virtual void applyInverse() = 0;

protected:
    /** The frame's rows, valuesPerFrame - 1 values each; null without a table. */
    float* magnitudes() const noexcept;
    float* phases() const noexcept;
    int harmonicCount() const noexcept;   // N = V - 1 (0 without a table)
    int valuesPerFrame() const noexcept;  // V (0 without a table)

    HarmonicTable* table = nullptr;
    int frame = 0;
};

/** Forward ("Smooth"): V / 512 passes (1 .. 20) of spectral smoothing on magnitudes and
    phases; backward ("Sharpen"): V / 4096 passes (1 .. 20) of sharpening. Both rows are then
    limited to 0..1 and peak-normalised. */
class CommandSmooth : public CommandItem
{
public:
    void apply() override;
    void applyInverse() override;

    static int smoothPasses (int valuesPerFrame) noexcept;
    static int sharpenPasses (int valuesPerFrame) noexcept;

private:
    void finish();
};

/** Lowers (forward) or raises the low harmonics along the log display curve squared. */
class CommandBoostLows : public CommandItem
{
public:
    void apply() override { run (true); }
    void applyInverse() override { run (false); }

private:
    void run (bool forward);
};

/** Raises (forward) or lowers the high harmonics along the log curve of a quarter sine. */
class CommandBoostHighs : public CommandItem
{
public:
    void apply() override { run (true); }
    void applyInverse() override { run (false); }

private:
    void run (bool forward);
};

/** "Phasing": notches (forward) or peaks the magnitudes along a random cosine comb. */
class CommandPhase : public CommandItem
{
public:
    void apply() override { run (true); }
    void applyInverse() override { run (false); }

private:
    void run (bool forward);
};

/** Adds random, decaying echoes of the frame's first L harmonics to every later period of L
    (L random: 3 .. 16 harmonics for a 128-value table). Both directions are the same. */
class CommandResonate : public CommandItem
{
public:
    void apply() override { run(); }
    void applyInverse() override { run(); }

private:
    void run();
};

/** Adds to each harmonic a decaying share of a random harmonic within a random period. Both
    directions are the same. */
class CommandSaturate : public CommandItem
{
public:
    void apply() override { run(); }
    void applyInverse() override { run(); }

private:
    void run();
};

/** Rotates both rows by one harmonic: up (forward) harmonic 1 takes harmonic N; down
    harmonic N takes harmonic 1. */
class CommandShiftBin : public CommandItem
{
public:
    void apply() override;
    void applyInverse() override;
};

/** Moves the spectrum an octave: up (forward) harmonic 2i takes harmonic i, down harmonic i
    takes harmonic 2i, for i = 1 .. M - 1 with M = (V - 2) / 2; every other harmonic becomes 0. */
class CommandShiftOct : public CommandItem
{
public:
    static constexpr int workSize = 65534;

    CommandShiftOct();
    void apply() override { run (true); }
    void applyInverse() override { run (false); }

private:
    void run (bool up);

    std::vector<float> oldMagnitudes, oldPhases;
};

/** Random magnitudes falling off towards the high harmonics; phases stay. Both directions are
    the same. */
class CommandRndMag : public CommandItem
{
public:
    void apply() override { run(); }
    void applyInverse() override { run(); }

private:
    void run();
};

/** Random phases 0..1. Both directions are the same. */
class CommandRndPhase : public CommandItem
{
public:
    void apply() override { run(); }
    void applyInverse() override { run(); }

private:
    void run();
};

} // namespace zarvo
