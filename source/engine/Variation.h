#pragma once

#include <cstdint>

// The deterministic drift of a double. Every random-looking detail of a double comes
// from these hashes of the take, the double and a time or index, so the same song
// position with the same settings always gives the same double.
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

std::uint64_t takeHash (int take) noexcept;
std::uint64_t voiceHash (int take, int voice) noexcept;
float hashUnit (std::uint64_t x) noexcept;   // [0, 1)
float hashSigned (std::uint64_t x) noexcept; // [-1, 1)
float valueNoise (std::uint64_t h, std::uint64_t tag, double x) noexcept;
float toneOffset (int take, int voice, float tone) noexcept;

Variation variationAt (const Parameters& p, int take, int voice, double t, double scale) noexcept;

} // namespace virelune
