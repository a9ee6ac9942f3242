#pragma once

#include <vector>

namespace zarvo
{

/** The built-in spectra of the sub oscillator ("SubOsc Shape"). */
enum class SubOscShape : int
{
    square = 0,     // "Sub1": 1/n on the odd harmonics
    sub2,
    sub3
};

constexpr int kNumSubOscShapes = 3;

/** The flat form of a 128 x 16 table holding a built-in shape in frame 0 (phases 0, the
    other frames empty). Frame 0's key-frame slot holds a pattern close to the key-frame
    marker but not equal to it, so loading the shape makes frame 0 the only key frame and
    copies it to every frame. An unknown shape gives an empty vector. */
std::vector<float> makeSubOscShapeFlat (int shape);

} // namespace zarvo
