#pragma once

#include <algorithm>

// Where the doubles bus's EQ band lies between its two edges. The EQ Low and EQ High
// knobs are set one at a time, so they can be left crossed or closer than a band can be;
// the engine and the EQ screen both read the band through this one rule, so that what is
// drawn is what is heard.
namespace virelune
{

struct EqEdges
{
    float low = 20.0f;  // Hz
    float high = 22.0f; // Hz, at least eqEdgeRatio times low
};

// The high edge lies at least this many times above the low one: a narrower peak would
// ring rather than shape the voice.
inline constexpr float eqEdgeRatio = 1.1f;

// The band the knobs' values give: the low edge within 20 Hz to 20 kHz, the high edge
// pushed up to eqEdgeRatio times it when the knobs leave it lower, and no higher than
// 22 kHz.
constexpr EqEdges eqEdgesOf (float low, float high) noexcept
{
    const float lo = low < 20.0f ? 20.0f : std::min (20000.0f, low);
    const float hi = high < eqEdgeRatio * lo ? eqEdgeRatio * lo : std::min (22000.0f, high);
    return { lo, hi };
}

} // namespace virelune
