#include "engine/Doubler.h"
#include "engine/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace virelune
{

namespace
{
constexpr std::uint64_t breathTag = 0x1f;
constexpr std::uint64_t allpassTagA = 0x29;
constexpr std::uint64_t allpassTagB = 0x2a;
constexpr float breathCeiling = 0.06f;
constexpr int allpassCadence = 32;

// The left pair (A then B) and the right pair of all-passes of one double; the value
// between A and B and each result rounded to float.
void decorrelate (mic::Biquad* sections, float z, float& left, float& right) noexcept
{
    left = (float) sections[1].process ((float) sections[0].process (z));
    right = (float) sections[3].process ((float) sections[2].process (z));
}
} // namespace

void Doubler::colourAndPlace (int v, float y, std::int64_t t, float harmonics,
                              float& busL, float& busR) noexcept
{
    auto& voice = voices[v];

    // Grains of a source near the float range can overflow; a non-finite sample here
    // would stay in the microphone, tone and envelope states until the next reset.
    if (! std::isfinite (y))
        y = 0.0f;

    if (! mics[v].idle())
        y = mics[v].processSample (y);

    voice.toneLow += (y - voice.toneLow) * toneCoef;
    y = y + (y - voice.toneLow) * toneOffsets[v];

    if (params.take != hashedTake)
    {
        hashedTake = params.take;
        for (int d = 0; d < maxVoices; ++d)
            takeHashes[d] = voiceHash (hashedTake, d);
    }
    const float n = hashSigned (takeHashes[v] ^ hashTag (breathTag) ^ (std::uint64_t) t);
    voice.noiseLow += (n - voice.noiseLow) * noiseCoef;

    voice.envelope += (std::abs (y) - voice.envelope) * envelopeCoef;

    // A masked double keeps its filters and envelope moving, so unmasking it later
    // starts from current states instead of stale ones.
    if (((params.voiceMask >> v) & 1u) == 0)
        return;

    const float breath = std::clamp (params.breath, 0.0f, breathCeiling);
    const float z = y + (n - voice.noiseLow) * breath * harmonics * voice.envelope;

    float left = z, right = z;
    if (harmonics > 0.0f)
        decorrelate (allpass[v], z, left, right);

    busL += panLeft[v] * left;
    busR += panRight[v] * right;
}

void Doubler::advanceAllpasses (float harmonics) noexcept
{
    const std::int32_t counted = allpassCounter;
    // Only the phase within the cadence matters; keeping it there never overflows.
    allpassCounter = (counted + 1) % allpassCadence;
    if (counted != 0)
        return;

    const double fs = sampleRate.load();
    const double q = harmonics < 0.0f ? 1.0 : 1.0 - (double) harmonics;
    const double Q = 0.5 + 12.0 * q * q;
    const double seconds = (double) clock / fs;

    struct Section
    {
        std::uint64_t tag;
        double baseHz;
    };
    constexpr Section sections[2] { { allpassTagA, 1800.0 }, { allpassTagB, 5200.0 } };

    for (int v = 0; v < maxVoices; ++v)
    {
        const std::uint64_t h = voiceHash (params.take, v);
        for (int c = 0; c < 2; ++c)
        {
            for (int s = 0; s < 2; ++s)
            {
                const std::uint64_t tc = hashTag (sections[s].tag + 2u * (std::uint64_t) c + 4u * (std::uint64_t) v);
                const double centre = sections[s].baseHz * (0.75 + 0.5 * (double) hashUnit (h ^ (tc + 1)));
                const double rate = 0.12 + 0.3 * (double) hashUnit (h ^ (tc + 2));
                const double phase = twoPi * (double) hashUnit (h ^ (tc + 3));
                const double f = centre * (1.0 + 0.35 * std::sin (twoPi * rate * seconds + phase));
                const double w0 = f < 200.0 ? twoPi * 200.0 / fs : twoPi * std::min (0.45 * fs, f) / fs;

                const double alpha = std::sin (w0) / (2.0 * Q);
                const double a0 = 1.0 + alpha;
                mic::Biquad& section = allpass[v][2 * c + s];
                section.b0 = section.a2 = (1.0 - alpha) / a0;
                section.b1 = section.a1 = -2.0 * std::cos (w0) / a0;
                section.b2 = 1.0;
            }
        }
    }
}

} // namespace virelune
