#pragma once

namespace zarvo
{

/** The samples of a sub-block: the control work runs once per sub-block, and signal code
    sizes its runs and stack buffers by it. A power of two, so dividing by it is the same as
    multiplying by its reciprocal, bit for bit: the fast paths of a whole sub-block rely on it. */
inline constexpr int kSubBlockSize = 32;

static_assert ((kSubBlockSize & (kSubBlockSize - 1)) == 0, "a sub-block's reciprocal must be exact");

} // namespace zarvo
