/*
 * Turns a take, a voice and a time into drifts of timing, pitch, formant and level. variationAt
 * divides the time by a period for each kind of drift, reads smooth noise between hashed lattice
 * points there, and mostly adds a hashed offset that stays constant for the take. The functions
 * share no state, so calls may come in any order.
 */
#include "engine/Variation.h"

#include "engine/Doubler.h"

#include <algorithm>
#include <cmath>

namespace virelune
{

namespace
{
constexpr std::uint64_t timingLatticeTag = 0x01;
constexpr std::uint64_t pitchSlowTag = 0x02;
constexpr std::uint64_t pitchFastTag = 0x03;
constexpr std::uint64_t formantLatticeTag = 0x04;
constexpr std::uint64_t levelSlowTag = 0x05;
constexpr std::uint64_t levelFastTag = 0x06;
constexpr std::uint64_t timingOffsetTag = 0x08;
constexpr std::uint64_t pitchOffsetTag = 0x09;
constexpr std::uint64_t formantOffsetTag = 0x0a;
// These already carry the voice: shifted by 40, 0x10e sets bit 48 just as voiceHash does for voice
// 0, and 0x20e matches voice 1. toneOffset therefore starts from takeHash; voiceHash would cancel
// those bits.
constexpr std::uint64_t toneTag[2] { 0x10e, 0x20e };

using hashing::bitsOf;
} // namespace

float valueNoise (std::uint64_t h, std::uint64_t tag, double x) noexcept
{
    // Lattice points are held within +-2^62, where they convert to integers; beyond
    // (a time no engine reaches, or a NaN) the conversion would be undefined.
    constexpr double reach = 4611686018427387904.0;
    const double cell = std::floor (x);
    const auto i = (std::int64_t) (cell < reach ? (cell > -reach ? cell : -reach) : reach);
    // Subtract in double first: narrowing a large x to float would lose the fraction.
    const auto f = (float) (x - cell);
    // Smoothstep has zero slope at both ends, so neighbouring cells join without a kink; f = 0.25
    // gives 0.15625.
    const float s = f * f * (3.0f - 2.0f * f);
    const float a = hashSigned (h ^ tag ^ bitsOf (i));
    // The unsigned addition wraps from i = -1 to 0, the correct next point.
    const float b = hashSigned (h ^ tag ^ (bitsOf (i) + 1));
    return a + (b - a) * s;
}

float toneOffset (int take, int voice, float tone) noexcept
{
    return 0.7f * tone * hashSigned (takeHash (take) ^ hashTag (toneTag[voice == 0 ? 0 : 1]));
}

// scale is the number of time units in a second: 1 for seconds, the sample rate for samples. It
// must be positive, as the periods are divisors.
Variation variationAt (const Parameters& p, int take, int voice, double t, double scale) noexcept
{
    const float looseness = std::clamp (p.looseness, 0.0f, 1.0f);
    const float timingMs = std::clamp (p.timing, 0.0f, 80.0f);
    const float pitchCents = std::clamp (p.pitch, 0.0f, 100.0f);
    const std::uint64_t h = voiceHash (take, voice);

    // Looser takes drift faster; large depths stretch the timing and pitch periods so
    // that the drift never moves faster than a singer could follow.
    const double timingPeriod = std::max ((0.9 - 0.7 * looseness) * scale, 0.0138 * timingMs * scale);
    // At looseness 1 and 100 cents the depth decides: 0.65 s beats 0.3 s.
    const double pitchPeriod = std::max ((1.2 - 0.9 * looseness) * scale, 0.0065 * pitchCents * scale);
    const double formantPeriod = 2.5 * scale;
    const double levelPeriod = (0.4 - 0.25 * looseness) * scale;

    Variation out;

    // The weights add up to 1.35, so the clamp is what keeps the shift within timingMs.
    const float timingDrift = std::clamp (1.15f * valueNoise (h, hashTag (timingLatticeTag), t / timingPeriod)
                                              + 0.2f * hashSigned (h ^ hashTag (timingOffsetTag)),
                                          -1.0f, 1.0f);
    out.timing = (double) timingDrift * (double) ((float) scale * timingMs * 0.001f);

    // Not clamped: the weights total 1.3, so a depth of 8 can reach 10.4 cents.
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
    // The leading :: matters: an unqualified name would find this member and recurse.
    return ::virelune::variationAt (p, take, voice, t, scale);
}

} // namespace virelune
