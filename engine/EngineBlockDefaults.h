#pragma once

namespace zarvo
{

class DataBlock;

/** The default content of the blocks the voices read: the oscillators' wavetables (the saw
    in every frame, frame 0 the only key frame), the harmonic filter's flat curve, and the
    MSEG curves and step rows. Returns false, leaving the block alone, for any other type. */
bool fillEngineBlockDefault (DataBlock& block);

} // namespace zarvo
