#pragma once

#include "screens/CurveGeometry.h"

#include <algorithm>
#include <cstring>
#include <vector>

// How CurveImage shades one column of pixels from what a curve's pieces cover along a
// few vertical lines across it (its samples): by the share of each row the samples'
// intervals cover, summed in one order, so that every way of getting there gives a pixel
// the same shade.
namespace curves
{

// Samples across a column: samplesPerPixel for lines, glowSamplesPerPixel for glows.
constexpr int mostSamples = samplesPerPixel;
static_assert (glowSamplesPerPixel <= mostSamples);

// What each sample of a column covers when it covers a single interval: from the top of
// the highest piece to the bottom of the lowest (top > bottom: none).
struct Hulls
{
    float top[mostSamples], bottom[mostSamples];
};

// Widens each of `count` samples' intervals to where the polygon's sides cross the
// sample's vertical line x = xs[s]: widenHulls takes four samples at once in a vector
// register where the compiler allows it, and must give what widenHullsOneByOne gives.
// Inline: they run for every piece in every column a curve is drawn into.
template <int count>
inline void widenHullsOf (const Sides& polygon, const float* xs, float* tops, float* bottoms) noexcept
{
    for (int k = 0; k < polygon.count; ++k)
    {
        const auto& side = polygon.sides[k];
        for (int s = 0; s < count; ++s)
        {
            const float x = xs[s];
            const float y = side.y + (x - side.left) * side.slope;
            const bool crosses = side.left <= x && x <= side.right;
            tops[s] = crosses ? std::min (tops[s], y) : tops[s];
            bottoms[s] = crosses ? std::max (bottoms[s], y) : bottoms[s];
        }
    }
}

#if defined(__GNUC__)
// Four samples in one register: the compiler leaves the loop above a branch per sample.
// Each lane does what the loop does.
template <>
inline void widenHullsOf<4> (const Sides& polygon, const float* xs, float* tops, float* bottoms) noexcept
{
    using Floats = float __attribute__ ((vector_size (16)));
    using Masks = int __attribute__ ((vector_size (16)));
    const auto load = [] (const float* from)
    {
        Floats v;
        std::memcpy (&v, from, sizeof (v));
        return v;
    };
    const auto choose = [] (Masks which, Floats yes, Floats no)
    {
        return (Floats) (((Masks) yes & which) | ((Masks) no & ~which));
    };
    const Floats x = load (xs);
    Floats top = load (tops), bottom = load (bottoms);
    for (int k = 0; k < polygon.count; ++k)
    {
        const auto& side = polygon.sides[k];
        const Floats y = side.y + (x - side.left) * side.slope;
        const Masks crosses = (side.left <= x) & (x <= side.right);
        top = choose (crosses & (y < top), y, top);
        bottom = choose (crosses & (bottom < y), y, bottom);
    }
    std::memcpy (tops, &top, sizeof (top));
    std::memcpy (bottoms, &bottom, sizeof (bottom));
}
#endif

inline void widenHullsOneByOne (const Sides& polygon, const float* xs, int count, float* tops, float* bottoms) noexcept
{
    for (int s = 0; s < count; ++s)
        widenHullsOf<1> (polygon, xs + s, tops + s, bottoms + s);
}

inline void widenHulls (const Sides& polygon, const float* xs, int count, float* tops, float* bottoms) noexcept
{
    if (count == 4)
        widenHullsOf<4> (polygon, xs, tops, bottoms);
    else if (count == 2)
        widenHullsOf<2> (polygon, xs, tops, bottoms);
    else
        widenHullsOneByOne (polygon, xs, count, tops, bottoms);
}

// Unions the spans in place, in order from the top.
void mergeSpans (std::vector<Span>& spans);

// A pixel of ink `coverage` of the way over, at most whole.
forcedinline void shade (juce::PixelARGB* pixel, float coverage, juce::PixelARGB colour) noexcept
{
    const int alpha = (int) (std::min (1.0f, coverage) * 255.0f + 0.5f);
    if (alpha >= 255)
        pixel->blend (colour);
    else if (alpha > 0)
        pixel->blend (colour, (juce::uint32) alpha);
}

// Shades the rows top to bottom of a column (`line` is its pixel in row top) by the share
// of each row that the samples' intervals from[s] to to[s] cover, summed over the samples
// in the order addCoverage adds them. `samples` is samplesPerPixel or glowSamplesPerPixel.
void shadeHullRows (juce::uint8* line, int lineStride, const float* from, const float* to, int samples, int top,
                    int bottom, const juce::PixelARGB* rowColours) noexcept;

} // namespace curves
