#pragma once

namespace zarvo
{

class BaseParameter;

/** Told on the message thread after a parameter changed. Changes made in quick succession
    arrive as one call. */
class ParameterListener
{
public:
    virtual ~ParameterListener() = default;
    virtual void parameterChanged (BaseParameter* parameter) = 0;
};

} // namespace zarvo
