#pragma once

#include "core/BlockIds.h"
#include "core/ParameterIds.h"

#include <cstdint>

namespace zarvo
{

class BaseParameter;
class BaseProcessor;

/** Where the settings of matrix slot j (0..26) live, and what a slot is aimed at, for the
    window's views of the matrix. */
namespace MatrixSlot
{
constexpr int count = 27;

constexpr int32_t power (int slot) noexcept { return Param::modMtx01Power + slot; }
constexpr int32_t depth (int slot) noexcept { return Param::modMtx01Depth + slot; }
constexpr int32_t source (int slot) noexcept { return Param::modMtx01Source + slot; }
constexpr int32_t control (int slot) noexcept { return Param::modMtx01Control + slot; }
constexpr int32_t targetBlock (int slot) noexcept { return Block::modMtx01Target + slot; }

/** The parameter the slot's target block names, searched in index order: null for a slot
    outside 0..26, a block that is all zero or of another size, or an identity no parameter
    has. Message thread. */
BaseParameter* findTarget (BaseProcessor& processor, int slot);
} // namespace MatrixSlot

} // namespace zarvo
