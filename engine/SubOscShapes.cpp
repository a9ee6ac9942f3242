/*
 * Builds the flat table for one built-in sub-oscillator shape: 2 x 128 x 16 floats, all magnitude
 * frames first and then all phase frames, every value 0 except in frame 0. Slot 0 of frame 0 holds
 * the raw bits of shapeMarkerBits. Slots 1..127 hold harmonics 1..127, worked out by the
 * odd-harmonic 1/n rule for the square or read from one of the two fixed tables. Nothing is shared
 * between calls; each call returns a fresh vector.
 */
#include "engine/SubOscShapes.h"

#include <cstdint>
#include <cstring>

namespace zarvo
{

namespace
{
// Slot 0 of each frame is the key-frame slot, not a harmonic, so a frame of 128 values carries 127
// harmonics.
constexpr int valuesPerFrame = 128;
constexpr int frameCount = 16;
constexpr int numHarmonics = valuesPerFrame - 1;

// Close to the key-frame marker, yet not it: loading turns frame 0 into the only key frame.
constexpr uint32_t shapeMarkerBits = 0x2cb5da9cu;

// Harmonics 1..127 of the two drawn shapes.
constexpr float sub2Magnitudes[numHarmonics] = {
    1.0000f, 0.4996f, 0.0975f, 0.2033f, 0.1305f, 0.0540f, 0.0990f, 0.0710f, 0.0368f, 0.0704f,
    0.0553f, 0.0294f, 0.0553f, 0.0432f, 0.0243f, 0.0417f, 0.0345f, 0.0218f, 0.0388f, 0.0319f,
    0.0195f, 0.0326f, 0.0302f, 0.0250f, 0.0177f, 0.0290f, 0.0244f, 0.0153f, 0.0264f, 0.0219f,
    0.0146f, 0.0231f, 0.0205f, 0.0146f, 0.0233f, 0.0197f, 0.0127f, 0.0206f, 0.0168f, 0.0111f,
    0.0203f, 0.0172f, 0.0109f, 0.0196f, 0.0162f, 0.0100f, 0.0175f, 0.0153f, 0.0099f, 0.0185f,
    0.0158f, 0.0102f, 0.0171f, 0.0140f, 0.0089f, 0.0170f, 0.0146f, 0.0091f, 0.0172f, 0.0144f,
    0.0091f, 0.0156f, 0.0136f, 0.0091f, 0.0167f, 0.0144f, 0.0096f, 0.0161f, 0.0134f, 0.0092f,
    0.0158f, 0.0135f, 0.0090f, 0.0163f, 0.0139f, 0.0089f, 0.0153f, 0.0132f, 0.0091f, 0.0165f,
    0.0145f, 0.0101f, 0.0163f, 0.0139f, 0.0094f, 0.0162f, 0.0167f, 0.0147f, 0.0100f, 0.0173f,
    0.0146f, 0.0091f, 0.0141f, 0.0141f, 0.0142f, 0.0128f, 0.0099f, 0.0145f, 0.0121f, 0.0073f,
    0.0124f, 0.0077f, 0.0151f, 0.0152f, 0.0138f, 0.0107f, 0.0157f, 0.0132f, 0.0078f, 0.0163f,
    0.0165f, 0.0166f, 0.0169f, 0.0171f, 0.0173f, 0.0175f, 0.0178f, 0.0180f, 0.0183f, 0.0185f,
    0.0188f, 0.0191f, 0.0194f, 0.0196f, 0.0199f, 0.0203f, 0.0154f,
};

constexpr float sub3Magnitudes[numHarmonics] = {
    0.2392f, 0.8310f, 0.6059f, 0.3135f, 0.1276f, 0.2146f, 0.2043f, 0.1164f, 0.0838f, 0.1319f,
    0.1205f, 0.0622f, 0.0689f, 0.0977f, 0.0829f, 0.0364f, 0.0611f, 0.0782f, 0.0605f, 0.0238f,
    0.0559f, 0.0648f, 0.0455f, 0.0271f, 0.0520f, 0.0546f, 0.0337f, 0.0295f, 0.0485f, 0.0464f,
    0.0248f, 0.0313f, 0.0452f, 0.0395f, 0.0178f, 0.0327f, 0.0420f, 0.0330f, 0.0148f, 0.0336f,
    0.0388f, 0.0271f, 0.0178f, 0.0334f, 0.0359f, 0.0220f, 0.0209f, 0.0339f, 0.0322f, 0.0171f,
    0.0234f, 0.0334f, 0.0288f, 0.0128f, 0.0256f, 0.0325f, 0.0253f, 0.0124f, 0.0273f, 0.0311f,
    0.0215f, 0.0153f, 0.0284f, 0.0295f, 0.0181f, 0.0181f, 0.0300f, 0.0277f, 0.0150f, 0.0216f,
    0.0300f, 0.0253f, 0.0111f, 0.0236f, 0.0298f, 0.0230f, 0.0125f, 0.0259f, 0.0294f, 0.0204f,
    0.0161f, 0.0277f, 0.0285f, 0.0176f, 0.0192f, 0.0294f, 0.0275f, 0.0147f, 0.0229f, 0.0312f,
    0.0283f, 0.0135f, 0.0119f, 0.0112f, 0.0110f, 0.0109f, 0.0107f, 0.0107f, 0.0108f, 0.0108f,
    0.0108f, 0.0108f, 0.0109f, 0.0109f, 0.0111f, 0.0111f, 0.0112f, 0.0113f, 0.0114f, 0.0115f,
    0.0116f, 0.0118f, 0.0119f, 0.0121f, 0.0122f, 0.0124f, 0.0125f, 0.0127f, 0.0129f, 0.0130f,
    0.0133f, 0.0135f, 0.0137f, 0.0139f, 0.0141f, 0.0142f, 0.0144f,
};
} // namespace

std::vector<float> makeSubOscShapeFlat (int shape)
{
    // An out-of-range shape returns an empty vector before anything is allocated, so the switch
    // below only sees the three known shapes.
    if (shape < 0 || shape >= kNumSubOscShapes)
        return {};

    // Magnitude frames, then phase frames (all 0).
    std::vector<float> flat (2 * (size_t) valuesPerFrame * frameCount, 0.0f);
    // memcpy puts the integer's bit pattern into the float slot unchanged; a numeric conversion to
    // float would store a different pattern.
    std::memcpy (flat.data(), &shapeMarkerBits, sizeof (float));

    for (int n = 1; n <= numHarmonics; ++n)
    {
        float magnitude = 0.0f;
        switch ((SubOscShape) shape)
        {
            // n = 3 gives 1/3 (about 0.333); even n, such as n = 4, gives 0.
            case SubOscShape::square: magnitude = n % 2 == 1 ? 1.0f / (float) n : 0.0f; break;
            // The tables start at harmonic 1, so harmonic n is read from entry n - 1.
            case SubOscShape::sub2:   magnitude = sub2Magnitudes[n - 1]; break;
            case SubOscShape::sub3:   magnitude = sub3Magnitudes[n - 1]; break;
        }
        // Index n lies in frame 0's magnitudes; the phase frames begin at index 2048 and stay 0.
        flat[(size_t) n] = magnitude;
    }
    return flat;
}

} // namespace zarvo
