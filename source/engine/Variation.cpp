#include "engine/Variation.h"

#include "engine/Doubler.h"

#include <algorithm>
#include <cmath>

namespace virelune
{

namespace
{
constexpr std::uint64_t goldenGamma = 0x9e3779b97f4a7c15ull;
constexpr std::uint64_t takeMultiplier = 0x632be59bd9b4e019ull;
constexpr std::uint64_t takeOffset = 17;

constexpr std::uint64_t timingLatticeTag = 0x01;
constexpr std::uint64_t pitchSlowTag = 0x02;
constexpr std::uint64_t pitchFastTag = 0x03;
constexpr std::uint64_t formantLatticeTag = 0x04;
constexpr std::uint64_t levelSlowTag = 0x05;
constexpr std::uint64_t levelFastTag = 0x06;
constexpr std::uint64_t timingOffsetTag = 0x08;
constexpr std::uint64_t pitchOffsetTag = 0x09;
constexpr std::uint64_t formantOffsetTag = 0x0a;
constexpr std::uint64_t toneTag[2] { 0x10e, 0x20e };

// SplitMix64's output function. All arithmetic is unsigned so that the wrap-around
// is defined and the same on every compiler.
constexpr std::uint64_t finalise (std::uint64_t x) noexcept
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
}

// A signed index enters the hash as its two's-complement bit pattern, so negative
// lattice points (song times before the start) are as well defined as positive ones.
constexpr std::uint64_t bitsOf (std::int64_t i) noexcept
{
    return (std::uint64_t) i;
}
} // namespace

std::uint64_t takeHash (int take) noexcept
{
    return finalise ((bitsOf (take) + takeOffset) * takeMultiplier + goldenGamma);
}

std::uint64_t voiceHash (int take, int voice) noexcept
{
    return takeHash (take) ^ (bitsOf (voice + 1) << 48);
}

float hashUnit (std::uint64_t x) noexcept
{
    return (float) (finalise (x + goldenGamma) >> 40) * (1.0f / 16777216.0f);
}

float hashSigned (std::uint64_t x) noexcept
{
    return 2.0f * hashUnit (x) - 1.0f;
}

float valueNoise (std::uint64_t h, std::uint64_t tag, double x) noexcept
{
    const double cell = std::floor (x);
    const auto i = (std::int64_t) cell;
    const auto f = (float) (x - cell);
    const float s = f * f * (3.0f - 2.0f * f);
    const float a = hashSigned (h ^ tag ^ bitsOf (i));
    const float b = hashSigned (h ^ tag ^ (bitsOf (i) + 1));
    return a + (b - a) * s;
}

float toneOffset (int take, int voice, float tone) noexcept
{
    return 0.7f * tone * hashSigned (takeHash (take) ^ hashTag (toneTag[voice == 0 ? 0 : 1]));
}

Variation variationAt (const Parameters& p, int take, int voice, double t, double scale) noexcept
{
    const float looseness = std::clamp (p.looseness, 0.0f, 1.0f);
    const float timingMs = std::clamp (p.timing, 0.0f, 80.0f);
    const float pitchCents = std::clamp (p.pitch, 0.0f, 100.0f);
    const std::uint64_t h = voiceHash (take, voice);

    // Looser takes drift faster; large depths stretch the timing and pitch periods so
    // that the drift never moves faster than a singer could follow.
    const double timingPeriod = std::max ((0.9 - 0.7 * looseness) * scale, 0.0138 * timingMs * scale);
    const double pitchPeriod = std::max ((1.2 - 0.9 * looseness) * scale, 0.0065 * pitchCents * scale);
    const double formantPeriod = 2.5 * scale;
    const double levelPeriod = (0.4 - 0.25 * looseness) * scale;

    Variation out;

    const float timingDrift = std::clamp (1.15f * valueNoise (h, hashTag (timingLatticeTag), t / timingPeriod)
                                              + 0.2f * hashSigned (h ^ hashTag (timingOffsetTag)),
                                          -1.0f, 1.0f);
    out.timing = (double) timingDrift * (double) ((float) scale * timingMs * 0.001f);

    out.pitch = p.pitch * (0.8f * valueNoise (h, hashTag (pitchSlowTag), t / pitchPeriod)
                           + 0.3f * valueNoise (h, hashTag (pitchFastTag), t / (0.25 * pitchPeriod))
                           + 0.2f * hashSigned (h ^ hashTag (pitchOffsetTag)));

    const float formantDepth = 4.0f * std::clamp (p.formant, 0.0f, 1.0f);
    out.formant = std::clamp (formantDepth * (0.65f * hashSigned (h ^ hashTag (formantOffsetTag))
                                              + 0.35f * valueNoise (h, hashTag (formantLatticeTag), t / formantPeriod)),
                              -4.0f, 4.0f);

    out.dynamics = p.dynamics * (0.75f * valueNoise (h, hashTag (levelSlowTag), t / levelPeriod)
                                 + 0.35f * valueNoise (h, hashTag (levelFastTag), t / (0.3 * levelPeriod)));
    return out;
}

Variation Doubler::variationAt (const Parameters& p, int take, int voice, double t, double scale) noexcept
{
    return ::virelune::variationAt (p, take, voice, t, scale);
}

} // namespace virelune
