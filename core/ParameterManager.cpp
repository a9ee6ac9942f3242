#include "core/ParameterManager.h"

namespace zarvo
{

void ParameterManager::addParameter (std::unique_ptr<BaseParameter> parameter, bool hostVisible)
{
    parameter->owner = this;
    if (hostVisible)
    {
        parameter->hostIndex = (int32_t) hostParameters.size();
        hostParameters.push_back (parameter.get());
    }
    allParameters.push_back (std::move (parameter));
}

} // namespace zarvo
