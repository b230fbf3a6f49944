#include "screens/InkColumns.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using Point = juce::Point<float>;

// A miter's tip lies no farther than this from its vertex: the framework cuts it off once
// it reaches more than three widths beyond the side of the stroke.
float longestMiter (float width) noexcept
{
    return 0.5f * width + 3.0f * width;
}

// The framework's rounded end is two cubic curves that bulge a little beyond half the
// width, up to 1.094 times it beside the line's end.
float roundEnd (float width) noexcept
{
    return 0.55f * width;
}

// How far from a vertex the stroke reaches: half the width, or at a mitered turn the
// miter's tip.
float reach (Point before, Point at, Point after, float width, bool mitered)
{
    const float half = 0.5f * width;
    if (! mitered)
        return half;

    const float longest = longestMiter (width);
    const auto d1 = at - before, d2 = after - at;
    const float lengths = std::sqrt ((d1.x * d1.x + d1.y * d1.y) * (d2.x * d2.x + d2.y * d2.y));
    if (! (lengths > 0.0f))
        return longest;
    const float cosTurn = juce::jlimit (-1.0f, 1.0f, (d1.x * d2.x + d1.y * d2.y) / lengths);
    const float cosHalfTurn = std::sqrt (0.5f * (1.0f + cosTurn));
    return cosHalfTurn * longest > half ? half / cosHalfTurn : longest;
}
} // namespace

InkColumns::InkColumns (float leftX, float rightX, int count)
    : left (leftX), sliceWidth (std::max (1.0f, (rightX - leftX) / (float) std::max (1, count))),
      ink ((size_t) std::max (1, count))
{
}

void InkColumns::add (juce::Rectangle<float> area)
{
    if (ink.empty() || area.isEmpty())
        return;

    const int last = (int) ink.size() - 1;
    const int first = juce::jlimit (0, last, (int) std::floor ((area.getX() - left) / sliceWidth));
    const int end = juce::jlimit (0, last, (int) std::floor ((area.getRight() - left) / sliceWidth));
    for (int i = first; i <= end; ++i)
    {
        // The part in the slice; the end slices also hold what lies beyond them.
        const float x0 = i == 0 ? -std::numeric_limits<float>::max() : left + (float) i * sliceWidth;
        const float x1 = i == last ? std::numeric_limits<float>::max() : left + (float) (i + 1) * sliceWidth;
        const auto part = area.withLeft (std::max (area.getX(), x0)).withRight (std::min (area.getRight(), x1));
        if (! part.isEmpty())
            ink[(size_t) i] = ink[(size_t) i].getUnion (part);
    }
}

void InkColumns::addStroke (const juce::Path& curve, float width, bool mitered)
{
    functionplot::Curve points;
    for (juce::Path::Iterator it (curve); it.next();)
    {
        if (it.elementType == juce::Path::Iterator::startNewSubPath && ! points.empty())
            points.emplace_back (it.x1, std::numeric_limits<float>::quiet_NaN());
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.emplace_back (it.x1, it.y1);
    }
    addStroke (points, width, mitered);
}

void InkColumns::addStroke (const functionplot::Curve& curve, float width, bool mitered)
{
    const float end = mitered ? 0.5f * width : roundEnd (width); // flat or rounded ends
    size_t first = 0;
    while (first < curve.size())
    {
        // One stretch of the pen down: points first .. last - 1.
        size_t last = first;
        while (last < curve.size() && std::isfinite (curve[last].y))
            ++last;
        const auto n = last - first;
        const auto* line = curve.data() + first;
        if (n == 1)
            add (juce::Rectangle<float> (2.0f * end, 2.0f * end).withCentre (line[0]));
        for (size_t i = 0; i + 1 < n; ++i)
        {
            // A segment's ink lies within the larger reach of its two ends.
            const auto a = line[i], b = line[i + 1];
            const float reachA = i == 0 ? end : reach (line[i - 1], a, b, width, mitered);
            const float reachB = i + 2 == n ? end : reach (a, b, line[i + 2], width, mitered);
            add (juce::Rectangle<float> (a, b).expanded (std::max (reachA, reachB)));
        }
        first = last + 1;
    }
}

float InkColumns::farthestReach (const juce::PathStrokeType& stroke) noexcept
{
    const float width = stroke.getStrokeThickness();
    const auto ends = stroke.getEndStyle();
    const float cap = ends == juce::PathStrokeType::square    ? 0.5f * width * juce::MathConstants<float>::sqrt2
                    : ends == juce::PathStrokeType::rounded ? roundEnd (width)
                                                            : 0.5f * width;
    return stroke.getJointStyle() == juce::PathStrokeType::mitered ? std::max (cap, longestMiter (width)) : cap;
}

juce::RectangleList<int> InkColumns::changedSince (const InkColumns& before, float margin) const
{
    juce::RectangleList<int> area;
    for (size_t i = 0; i < ink.size() && i < before.ink.size(); ++i)
    {
        const auto both = ink[i].getUnion (before.ink[i]);
        if (! both.isEmpty())
            area.addWithoutMerging (both.expanded (margin).getSmallestIntegerContainer());
    }
    return area;
}

namespace narrowly
{

namespace
{
// A pixel of the edges' smoothing, at the smallest scale of the window.
constexpr float smoothing = 2.0f;

template <typename Draw>
void within (juce::Graphics& g, juce::Rectangle<float> ink, Draw&& draw)
{
    const juce::Graphics::ScopedSaveState state (g);
    if (g.reduceClipRegion (ink.expanded (smoothing).getSmallestIntegerContainer()))
        draw();
}
} // namespace

void stroke (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& type)
{
    within (g, path.getBounds().expanded (InkColumns::farthestReach (type)), [&] { g.strokePath (path, type); });
}

void fill (juce::Graphics& g, const juce::Path& path)
{
    within (g, path.getBounds(), [&] { g.fillPath (path); });
}

} // namespace narrowly
