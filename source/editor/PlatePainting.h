#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

// The brushed metal of the window's plates and the speckle of its background. Every
// streak, spot, screw angle and speck comes from one small generator seeded per
// plate, so the plates differ from each other but look the same at every paint, every
// layout and every opening of the window.
namespace plates
{

// A 64-bit linear congruential generator: s := s * 0x5DEECE66D + 11 (mod 2^64).
class Random
{
public:
    explicit Random (std::uint64_t seed) noexcept : state (seed) {}

    // Advances and returns the new state.
    std::uint64_t next() noexcept;
    // Advances and returns the new state as a draw.
    float nextUnit() noexcept { return unit (next()); }

    // A state as a draw in [0, 1): bits 16 to 47 over 2^32, at most 0.9999999.
    static float unit (std::uint64_t s) noexcept;
    static bool bit46 (std::uint64_t s) noexcept { return ((s >> 46) & 1) != 0; }

private:
    std::uint64_t state;
};

// A colour with an alpha given as a fraction: transparent at 0 or less, opaque at 1 or
// more, otherwise the fraction of 255 rounded.
juce::Colour withAlphaFraction (juce::Colour colour, float alpha) noexcept;

// One dot of the background's speckle, in design units: 1 by 1.
struct Speck
{
    juce::Point<float> position;
    juce::Colour colour;
};
inline constexpr std::uint64_t speckleSeed = 42;
inline constexpr int speckCount = 5000;
Speck nextSpeck (Random& random, float width, float height) noexcept;

// The seed of plate `index` in the layout's drawing order: the panels first, then the
// screen frames.
inline constexpr int plateSeed (int index) noexcept { return 11 + 6 * index; }

// One plate with its shadow, brushed streaks, sheen, rust spots at its edges, bevel and
// brass outline, and its four screws when asked.
void brushedPlate (juce::Graphics& g, juce::Rectangle<float> area, int seed, bool screws);

} // namespace plates
