#pragma once

#include "core/BaseParameter.h"

#include <memory>
#include <vector>

namespace zarvo
{

/** Owns every parameter in index order and keeps the host-visible ones in registration order. */
class ParameterManager
{
public:
    virtual ~ParameterManager() = default;

    void addParameter (std::unique_ptr<BaseParameter> parameter, bool hostVisible);

    int32_t getNumParameters() const noexcept { return (int32_t) allParameters.size(); }
    BaseParameter* getParameter (int32_t i) const noexcept { return allParameters[(size_t) i].get(); }

    int32_t getNumHostParameters() const noexcept { return (int32_t) hostParameters.size(); }
    BaseParameter* getHostParameter (int32_t i) const noexcept { return hostParameters[(size_t) i]; }

private:
    std::vector<std::unique_ptr<BaseParameter>> allParameters;
    std::vector<BaseParameter*> hostParameters;
};

} // namespace zarvo
