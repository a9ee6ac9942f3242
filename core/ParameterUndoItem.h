#pragma once

#include "core/IUndoItem.h"

#include <cstdint>

namespace zarvo
{

class ParameterManager;

/** The undo step of one parameter gesture: the normalised value the parameter had before. */
class ParameterUndoItem : public IUndoItem
{
public:
    ParameterUndoItem (ParameterManager& owner, int32_t parameterIndex, float normalisedValue);

    void perform() override;
    size_t getSizeInBytes() const override { return sizeof (*this); }

    int32_t getParameterIndex() const noexcept { return parameterIndex; }
    float getStoredValue() const noexcept { return storedValue; }

private:
    ParameterManager& owner;
    int32_t parameterIndex;
    float storedValue;
};

} // namespace zarvo
