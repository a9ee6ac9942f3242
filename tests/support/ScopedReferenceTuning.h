#pragma once

#include "dsp/PitchTable.h"

namespace zarvo::test
{

/** Sets the process-wide reference tuning for one test and puts the default back when the
    test ends, so that no other test in the process hears it. */
class ScopedReferenceTuning
{
public:
    explicit ScopedReferenceTuning (float hertz = kDefaultReferenceTuning) { setReferenceTuning (hertz); }
    ~ScopedReferenceTuning() { setReferenceTuning (kDefaultReferenceTuning); }

    ScopedReferenceTuning (const ScopedReferenceTuning&) = delete;
    ScopedReferenceTuning& operator= (const ScopedReferenceTuning&) = delete;

    void set (float hertz) { setReferenceTuning (hertz); }
};

} // namespace zarvo::test
