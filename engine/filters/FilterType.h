#pragma once

namespace zarvo
{

/** The models a voice filter slot can run, by the value of "FLT1 Mode" / "FLT2 Mode". */
enum FilterType
{
    kFilterOff = 0,
    kFilterCleanLowPass = 1,
    kFilterCleanBandPass = 2,
    kFilterCleanHighPass = 3,
    kFilterDirtyLowPass = 4,
    kFilterDirtyBandPass = 5,
    kFilterDirtyHighPass = 6,
    kFilterFatLowPass12 = 7,
    kFilterFatBandPass12 = 8,
    kFilterFatHighPass12 = 9,
    kFilterFatLowPass24 = 10,
    kFilterFatBandPass24 = 11,
    kFilterFatHighPass24 = 12,
    kFilterCrispLowPass = 13,
    kFilterSubtleLowPass = 14,
    kFilterBandPass = 15,
    kFilterHyperComb = 16,

    kNumFilterTypes = 17
};

} // namespace zarvo
