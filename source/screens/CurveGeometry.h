#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// The geometry of curves that are functions of x (a value per frame or per band, with
// gaps), as CurveImage draws them: a stroke is cut into pieces (each segment's rectangle,
// each joint's wedge or disc) and each piece is cut by vertical lines, along which the
// part it covers is an interval. Pure functions, in device pixels.
namespace curves
{

using Point = juce::Point<float>;

// A curve in device pixels, left to right, with gaps where the pen lifts.
using Curve = std::vector<Point>;

// The one test of a gap, for whatever draws, measures or builds a curve: a point with
// either coordinate not finite (a NaN, or an infinity from a value out of range) lifts the
// pen, and the stroke ends at the point before it.
inline bool liftsPen (Point p) noexcept
{
    return ! (std::isfinite (p.x) && std::isfinite (p.y));
}

enum class Joints
{
    round,   // round joints and round ends
    mitered  // mitered joints (bevelled past the limit) and flat ends
};

// How far a mitered joint's tip may stick out past the side of the stroke, in widths:
// the framework bevels a sharper turn, whose tip would lie farther.
constexpr float mitreLimit = 3.0f;

// How far from its line a stroke `width` wide can shade: half its width with round
// joints; with mitered ones, the tip of the sharpest turn the mitre limit lets through.
constexpr float reachOf (float width, Joints joints) noexcept
{
    return joints == Joints::mitered ? (0.5f + mitreLimit) * width : 0.5f * width;
}

// Added to a stroke's reach wherever it bounds what is drawn or drawn again (an image's
// area, the pieces taken, the rows of a column): one pixel, for the antialiased edge of a
// sample that straddles the reach.
constexpr float reachSlack = 1.0f;

// A stroke's reach and its slack.
constexpr float inkReachOf (float width, Joints joints) noexcept
{
    return reachOf (width, joints) + reachSlack;
}

// std::floor and std::ceil of a value an int holds, as an int: a few operations where the
// library's own, for any float, takes some twenty without SSE4.1.
inline int floorToInt (float x) noexcept
{
    const int i = (int) x;
    return x < (float) i ? i - 1 : i;
}

inline int ceilToInt (float x) noexcept
{
    const int i = (int) x;
    return x > (float) i ? i + 1 : i;
}

// The covered part of a vertical line: rows from top to bottom (top > bottom: none).
struct Span
{
    float top = 1.0f, bottom = 0.0f;
    bool isEmpty() const noexcept { return ! (top <= bottom); }
};

// The rows from the top of either span to the bottom of either (either, when the other
// is empty).
Span joined (Span a, Span b) noexcept;

// The sides of a convex polygon of up to four corners, as lines over x, for finding
// where vertical lines cross it.
struct Sides
{
    struct Side
    {
        float left, right, y, slope; // y at left, and per unit of x
    };
    Side sides[4];
    int count = 0;
    float left = 0.0f, right = 0.0f; // x extent
};
// Inline: a stroke takes the sides of each of its pieces.
inline Sides sidesOf (const Point* corners, int count) noexcept
{
    Sides polygon;
    polygon.left = polygon.right = corners[0].x;
    for (int i = 0; i < count; ++i)
    {
        const auto p = corners[i], q = corners[(i + 1) % count];
        polygon.left = std::min (polygon.left, p.x);
        polygon.right = std::max (polygon.right, p.x);
        // A vertical side is crossed only where its neighbours are.
        if (p.x == q.x)
            continue;
        const auto [l, r] = p.x < q.x ? std::pair { p, q } : std::pair { q, p };
        polygon.sides[polygon.count++] = { l.x, r.x, l.y, (r.y - l.y) / (r.x - l.x) };
    }
    return polygon;
}

// Where the line x = `x` crosses a convex polygon.
Span spanOf (const Sides& polygon, float x) noexcept;

// Where it crosses a disc.
Span discSpan (Point centre, float radius, float x) noexcept;

// The rectangle a segment covers with flat ends, `halfWidth` to each side.
void segmentCorners (Point a, Point b, float halfWidth, Point (&corners)[4]) noexcept;

// The wedge that fills the outside of a joint at `b` between a->b and b->c: mitered, up
// to the tip, or a bevel when the tip would reach more than the mitre limit past the end
// of a->b's side; else a bevel. Returns its number of corners (0 when the line goes
// straight on).
int joinCorners (Point a, Point b, Point c, float halfWidth, bool mitered, Point (&corners)[4]) noexcept;

// How far a round joint at `b` bulges past the bevel between the two sides.
float roundBulge (Point a, Point b, Point c, float halfWidth) noexcept;

// Adds `weight` times the part of each pixel row [r, r + 1) that `span` covers to
// rows[r], for rows 0 .. rowCount - 1.
void addCoverage (Span span, float weight, float* rows, int rowCount) noexcept;

// Widens each column's span of `columns` (columns a pixel wide from x `left`) to hold the
// rows a mitered stroke of `curve` (flat ends) can shade in it: for each segment's
// rectangle and each joint's wedge, the rows its sides and corners take within the
// column, and the slack either way.
void addStrokeReach (const Curve& curve, float halfWidth, float left, std::vector<Span>& columns);

// The curve as a path: a sub-path for each stretch of the pen down.
juce::Path pathOf (const Curve& curve);

// Samples across each column: four for lines; two are enough for a faint, wide glow,
// whose edges differ between them by less than a shade.
constexpr int samplesPerPixel = 4;
constexpr int glowSamplesPerPixel = 2;

} // namespace curves
