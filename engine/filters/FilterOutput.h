#pragma once

namespace zarvo
{

/** Which response a multi-output filter model delivers. */
enum class FilterOutput
{
    lowPass,
    bandPass,
    highPass
};

} // namespace zarvo
