#pragma once

#include <cstdint>

// The deterministic drift of a double. Nothing here keeps state or draws from a random
// generator: each seemingly random detail is a hash of the take, the double and a
// time or index, which is why a render can start anywhere in the song (a loop, a
// jump, an offline export) and still produce exactly the samples of a straight pass.
namespace virelune
{

struct Parameters;

struct Variation
{
    double timing = 0.0;   // in the caller's time unit; positive = the double plays early
    float pitch = 0.0f;    // cents
    float formant = 0.0f;  // semitones, within +-4
    float dynamics = 0.0f; // dB
};

// Tags are shifted into the top bits of a hash so that each use draws its own numbers.
constexpr std::uint64_t hashTag (std::uint64_t tag) noexcept { return tag << 40; }

namespace hashing
{
constexpr std::uint64_t goldenGamma = 0x9e3779b97f4a7c15ull;
constexpr std::uint64_t takeMultiplier = 0x632be59bd9b4e019ull;
constexpr std::uint64_t takeOffset = 17;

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
} // namespace hashing

// Inline: the doubles draw several of these for every sample.
constexpr std::uint64_t takeHash (int take) noexcept
{
    using namespace hashing;
    return finalise ((bitsOf (take) + takeOffset) * takeMultiplier + goldenGamma);
}

constexpr std::uint64_t voiceHash (int take, int voice) noexcept
{
    return takeHash (take) ^ (hashing::bitsOf (voice + 1) << 48);
}

// Uniform in [0, 1): advance x by the golden gamma, mix it, and keep 24 bits, as many
// as a float's mantissa holds, so every value is exact.
constexpr float hashUnit (std::uint64_t x) noexcept
{
    return (float) (hashing::finalise (x + hashing::goldenGamma) >> 40) * (1.0f / 16777216.0f);
}

// [-1, 1)
constexpr float hashSigned (std::uint64_t x) noexcept
{
    return 2.0f * hashUnit (x) - 1.0f;
}

float valueNoise (std::uint64_t h, std::uint64_t tag, double x) noexcept;
float toneOffset (int take, int voice, float tone) noexcept;

Variation variationAt (const Parameters& p, int take, int voice, double t, double scale) noexcept;

} // namespace virelune
