#include "screens/CurveShading.h"

#include <algorithm>

namespace curves
{

namespace
{
// Shades the rows top to bottom of a column (`line` is its pixel in row top) by the share
// of each row that the samples' intervals from[s] to to[s] cover, summed over the samples
// in the order addCoverage adds them, so that both ways give a pixel the same shade. A
// row at a time, with the number of samples fixed: a stroke's column is a few rows high,
// too few for a pass over the rows for each sample to pay.
template <int samples>
void shadeHullRows (juce::uint8* line, int lineStride, const float* from, const float* to, int top, int bottom,
                    const juce::PixelARGB* rowColours) noexcept
{
    const float weight = 1.0f / (float) samples;
    constexpr auto n = (size_t) samples;
    float a[n], b[n];
    std::copy (from, from + samples, a);
    std::copy (to, to + samples, b);
    for (int row = top; row <= bottom; ++row, line += lineStride)
    {
        const auto r = (float) row;
        float share[n];
        for (int s = 0; s < samples; ++s)
            share[s] = weight * std::max (0.0f, std::min (b[s], r + 1.0f) - std::max (a[s], r));
        float cover = share[0];
        for (int s = 1; s < samples; ++s)
            cover += share[s];
        shade (reinterpret_cast<juce::PixelARGB*> (line), cover, rowColours[row]);
    }
}
} // namespace

// Unions the spans in place, in order from the top.
void mergeSpans (std::vector<Span>& spans)
{
    // A few spans at most: an insertion sort.
    for (size_t i = 1; i < spans.size(); ++i)
        for (size_t j = i; j > 0 && spans[j].top < spans[j - 1].top; --j)
            std::swap (spans[j], spans[j - 1]);
    size_t kept = 0;
    for (size_t i = 1; i < spans.size(); ++i)
    {
        if (spans[i].top <= spans[kept].bottom)
            spans[kept].bottom = std::max (spans[kept].bottom, spans[i].bottom);
        else
            spans[++kept] = spans[i];
    }
    spans.resize (std::min (spans.size(), kept + 1));
}

void shadeHullRows (juce::uint8* line, int lineStride, const float* from, const float* to, int samples, int top,
                    int bottom, const juce::PixelARGB* rowColours) noexcept
{
    jassert (samples == samplesPerPixel || samples == glowSamplesPerPixel);
    if (samples == glowSamplesPerPixel)
        shadeHullRows<glowSamplesPerPixel> (line, lineStride, from, to, top, bottom, rowColours);
    else
        shadeHullRows<samplesPerPixel> (line, lineStride, from, to, top, bottom, rowColours);
}

} // namespace curves
