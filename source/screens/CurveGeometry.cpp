/*
 * Breaks a stroke into convex pieces and finds the rows a vertical line covers in each, as spans
 * that can then be weighed into pixel rows. The functions share no state, and an empty Span stands
 * for no crossing. To bound a mitered stroke, addStrokeReach runs segmentCorners and joinCorners
 * along the curve and joins their rows column by column.
 */
#include "screens/CurveGeometry.h"

#include <algorithm>
#include <cmath>

namespace curves
{

Span spanOf (const Sides& polygon, float x) noexcept
{
    // Starts inside out, so a line that meets no side comes back empty. Both ends of a side count,
    // which lets the neighbours of a left-out vertical side supply its corners.
    Span span { std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest() };
    for (int i = 0; i < polygon.count; ++i)
    {
        const auto& side = polygon.sides[i];
        if (side.left <= x && x <= side.right)
        {
            const float y = side.y + (x - side.left) * side.slope;
            span.top = std::min (span.top, y);
            span.bottom = std::max (span.bottom, y);
        }
    }
    return span;
}

Span discSpan (Point centre, float radius, float x) noexcept
{
    const float dx = x - centre.x;
    // Negated so that a zero radius or a NaN also gives the empty span.
    if (! (std::abs (dx) < radius))
        return {};
    const float half = std::sqrt (radius * radius - dx * dx);
    return { centre.y - half, centre.y + half };
}

void segmentCorners (Point a, Point b, float halfWidth, Point (&corners)[4]) noexcept
{
    const auto d = b - a;
    const float length = std::sqrt (d.x * d.x + d.y * d.y);
    // The direction turned a quarter and scaled: from (0, 0) to (4, 0) with half width 1 it is (0,
    // 1). Two equal points have no direction, and all four corners fall on a.
    const auto side = length > 0.0f ? Point (-d.y, d.x) * (halfWidth / length) : Point();
    corners[0] = a + side;
    corners[1] = b + side;
    corners[2] = b - side;
    corners[3] = a - side;
}

int joinCorners (Point a, Point b, Point c, float halfWidth, bool mitered, Point (&corners)[4]) noexcept
{
    const auto d1 = b - a, d2 = c - b;
    const float l1 = std::sqrt (d1.x * d1.x + d1.y * d1.y), l2 = std::sqrt (d2.x * d2.x + d2.y * d2.y);
    if (! (l1 > 0.0f && l2 > 0.0f))
        return 0;
    const auto u1 = d1 / l1, u2 = d2 / l2;
    const float cross = u1.x * u2.y - u1.y * u2.x;
    const float dot = u1.x * u2.x + u1.y * u2.y;
    if (cross == 0.0f)
        return 0; // straight on, or straight back: nothing sticks out

    // The outside of the turn, where the two sides leave a gap.
    const float outside = cross > 0.0f ? -halfWidth : halfWidth;
    // For (0, 0), (10, 0), (10, 10) and half width 1, cross is 1 and outside -1: end1 is (10, -1),
    // start2 (11, 0) and the mitered tip (11, -1).
    const Point n1 (-u1.y, u1.x), n2 (-u2.y, u2.x);
    const auto end1 = b + n1 * outside, start2 = b + n2 * outside;
    corners[0] = b;
    corners[1] = end1;

    // The tip lies tan (turn / 2) half widths past the end of the first side; the
    // framework cuts it off once that passes the mitre limit.
    const float beyond = std::abs (cross) / (1.0f + dot);
    // beyond counts half widths and mitreLimit whole ones, hence the factor 2.
    if (mitered && 1.0f + dot > 0.0f && beyond < 2.0f * mitreLimit)
    {
        corners[2] = b + (n1 + n2) * (outside / (1.0f + dot));
        corners[3] = start2;
        return 4;
    }
    corners[2] = start2;
    return 3;
}

float roundBulge (Point a, Point b, Point c, float halfWidth) noexcept
{
    const auto d1 = b - a, d2 = c - b;
    const float lengths = std::sqrt ((d1.x * d1.x + d1.y * d1.y) * (d2.x * d2.x + d2.y * d2.y));
    if (! (lengths > 0.0f))
        return halfWidth;
    // Rounding can put the cosine just past -1, and the root below would then be of a negative
    // number. At a right angle the bulge is 0.293 half widths.
    const float cosTurn = juce::jlimit (-1.0f, 1.0f, (d1.x * d2.x + d1.y * d2.y) / lengths);
    return halfWidth * (1.0f - std::sqrt (0.5f * (1.0f + cosTurn)));
}

void addCoverage (Span span, float weight, float* rows, int rowCount) noexcept
{
    const float top = std::max (span.top, 0.0f);
    const float bottom = std::min (span.bottom, (float) rowCount);
    if (! (top < bottom))
        return;
    const int first = (int) top;
    // A span reaching the lower edge of the last row would otherwise index row rowCount. Rows 1.25
    // to 3.5 add 0.75 of the weight to row 1, all of it to row 2 and half to row 3.
    const int last = std::min (rowCount - 1, (int) bottom);
    if (first == last)
    {
        rows[first] += weight * (bottom - top);
        return;
    }
    rows[first] += weight * ((float) (first + 1) - top);
    for (int r = first + 1; r < last; ++r)
        rows[r] += weight;
    rows[last] += weight * (bottom - (float) last);
}

Span joined (Span a, Span b) noexcept
{
    // An empty span's numbers must stay out of the min and max: the default one, 1 to 0, would
    // stretch 5 to 8 into 1 to 8.
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return { std::min (a.top, b.top), std::max (a.bottom, b.bottom) };
}

void addStrokeReach (const Curve& curve, float halfWidth, float left, std::vector<Span>& columns)
{
    const int count = (int) columns.size();
    // Each piece's rows within each column it crosses (its sides at the column's edges and
    // its corners inside), and the slack either way.
    const auto add = [&] (const Point* corners, int n)
    {
        if (n <= 0)
            return;
        float minX = corners[0].x, maxX = corners[0].x;
        for (int k = 1; k < n; ++k)
        {
            minX = std::min (minX, corners[k].x);
            maxX = std::max (maxX, corners[k].x);
        }
        const int first = std::max (0, floorToInt (minX - left));
        const int last = std::min (count - 1, floorToInt (maxX - left));
        for (int c = first; c <= last; ++c)
        {
            const float x0 = std::max (minX, left + (float) c), x1 = std::min (maxX, left + (float) c + 1.0f);
            float top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest();
            for (int k = 0; k < n; ++k)
            {
                const auto p = corners[k], q = corners[(k + 1) % n];
                // The side cut to this column; from passes to when the side lies wholly beside it.
                const float from = std::max (std::min (p.x, q.x), x0), to = std::min (std::max (p.x, q.x), x1);
                if (from > to)
                    continue;
                const float slope = p.x != q.x ? (q.y - p.y) / (q.x - p.x) : 0.0f;
                for (const float x : { from, to })
                {
                    const float y = p.x != q.x ? p.y + (x - p.x) * slope : (x == from ? p.y : q.y);
                    top = std::min (top, y);
                    bottom = std::max (bottom, y);
                }
            }
            if (! (top <= bottom))
                continue;
            columns[(size_t) c] = joined (columns[(size_t) c], { top - reachSlack, bottom + reachSlack });
        }
    };
    Point corners[4];
    for (size_t i = 0; i + 1 < curve.size(); ++i)
    {
        if (liftsPen (curve[i]) || liftsPen (curve[i + 1]))
            continue;
        segmentCorners (curve[i], curve[i + 1], halfWidth, corners);
        add (corners, 4);
        // The rectangle is already added, so its corners can be overwritten. A straight joint
        // returns 0, which add skips.
        if (i + 2 < curve.size() && ! liftsPen (curve[i + 2]))
            add (corners, joinCorners (curve[i], curve[i + 1], curve[i + 2], halfWidth, true, corners));
    }
}

juce::Path pathOf (const Curve& curve)
{
    juce::Path path;
    bool penDown = false;
    for (const auto& p : curve)
    {
        if (liftsPen (p))
            penDown = false;
        else if (penDown)
            path.lineTo (p);
        else
            path.startNewSubPath (p);
        // The first finite point after a gap starts a sub-path, so no line bridges the gap.
        penDown = penDown || ! liftsPen (p);
    }
    return path;
}

} // namespace curves
