/*
 * Draws curves into an ARGB image with smooth edges, one pixel column at a time: at several x
 * positions in a column it finds the vertical intervals a shape covers, and shades each row by the
 * share covered. stroke() cuts a curve into segments, joints and discs and sorts them by column,
 * fill() takes the interval between curve and baseline, and both end in rasterise(). For each
 * column the plot remembers the rows that hold ink, the rows changed and the rows open to drawing.
 * A caller can so clear or scroll a part and draw just that part again. setArea() comes first,
 * since without an image the drawing calls return at once.
 */
#include "screens/FunctionPlot.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{
// std::floor and std::ceil of a value an int holds, as an int: a few operations where the
// library's own, for any float, takes some twenty without SSE4.1.
int floorToInt (float x) noexcept
{
    // The cast cuts towards zero, which is one too high for negative fractions: -2.5 becomes -2,
    // and as -2.5 lies below that, the result is -3.
    const int i = (int) x;
    return x < (float) i ? i - 1 : i;
}

int ceilToInt (float x) noexcept
{
    // The cast is one too low for positive fractions: 2.25 becomes 2 and is raised to 3, while
    // -2.5 becomes -2 and stays.
    const int i = (int) x;
    return x > (float) i ? i + 1 : i;
}
} // namespace

namespace functionplot
{

// Prepares a polygon once so that spanOf() needs one multiplication and one addition a side for
// each x it is asked about. There must be at least one corner.
Sides sidesOf (const Point* corners, int count) noexcept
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
        // Stored from its left end whichever way it was walked: the side from (4, 10) to (2, 6)
        // becomes left 2, right 4, y 6 and slope 2. The division cannot be by zero, as vertical
        // sides were skipped above.
        polygon.sides[polygon.count++] = { l.x, r.x, l.y, (r.y - l.y) / (r.x - l.x) };
    }
    return polygon;
}

// The interval between the highest and the lowest crossing of the sides at x. This is the covered
// part only for a convex polygon; a hollow would be filled in. Where no side is crossed, the span
// comes back inverted, its top past its bottom.
Span spanOf (const Sides& polygon, float x) noexcept
{
    Span span { std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest() };
    for (int i = 0; i < polygon.count; ++i)
    {
        const auto& side = polygon.sides[i];
        // Both ends count, so at a corner the two sides that meet there are both seen and rounding
        // leaves no gap between them.
        if (side.left <= x && x <= side.right)
        {
            const float y = side.y + (x - side.left) * side.slope;
            span.top = std::min (span.top, y);
            span.bottom = std::max (span.bottom, y);
        }
    }
    return span;
}

Span polygonSpan (const Point* corners, int count, float x) noexcept
{
    return spanOf (sidesOf (corners, count), x);
}

Span discSpan (Point centre, float radius, float x) noexcept
{
    const float dx = x - centre.x;
    // Written as a negation so that a NaN distance leaves here too, before the square root.
    if (! (std::abs (dx) < radius))
        return {};
    // With radius 5 and x 3 away from the centre, the half height is the root of 25 - 9, which is
    // 4.
    const float half = std::sqrt (radius * radius - dx * dx);
    return { centre.y - half, centre.y + half };
}

// The segment's rectangle, its ends flat: the normal, scaled to half the width, is added to and
// taken from both ends. For a step of (3, 4) and a half width of 2.5 the offset is (-4, 3) * 0.5 =
// (-2, 1.5). A segment without length collapses into its point.
void segmentCorners (Point a, Point b, float halfWidth, Point (&corners)[4]) noexcept
{
    const auto d = b - a;
    const float length = std::sqrt (d.x * d.x + d.y * d.y);
    const auto side = length > 0.0f ? Point (-d.y, d.x) * (halfWidth / length) : Point();
    corners[0] = a + side;
    corners[1] = b + side;
    corners[2] = b - side;
    corners[3] = a - side;
}

// Fills in what the rectangles of two segments leave open at their common point b, and returns the
// number of corners: 4 with a miter's tip, 3 for a bevel, 0 when there is nothing to fill.
int joinCorners (Point a, Point b, Point c, float halfWidth, bool mitered, Point (&corners)[4]) noexcept
{
    const auto d1 = b - a, d2 = c - b;
    const float l1 = std::sqrt (d1.x * d1.x + d1.y * d1.y), l2 = std::sqrt (d2.x * d2.x + d2.y * d2.y);
    if (! (l1 > 0.0f && l2 > 0.0f))
        return 0;
    const auto u1 = d1 / l1, u2 = d2 / l2;
    // Both directions have length 1, so these are the sine and the cosine of the turn.
    const float cross = u1.x * u2.y - u1.y * u2.x;
    const float dot = u1.x * u2.x + u1.y * u2.y;
    if (cross == 0.0f)
        return 0; // straight on, or straight back: nothing sticks out

    // The outside of the turn, where the two sides leave a gap.
    const float outside = cross > 0.0f ? -halfWidth : halfWidth;
    // Going right and then towards larger y, the cross product is 1 and n1 is (0, 1). The negative
    // offset then puts the wedge on the side of smaller y, away from the turn.
    const Point n1 (-u1.y, u1.x), n2 (-u2.y, u2.x);
    const auto end1 = b + n1 * outside, start2 = b + n2 * outside;
    corners[0] = b;
    corners[1] = end1;

    // The tip lies tan (turn / 2) half widths past the end of the first side; the
    // framework cuts it off once that passes three widths.
    const float beyond = std::abs (cross) / (1.0f + dot);
    // A right angle gives 1 / (1 + 0) = 1 and keeps its tip; the limit of 6 is passed at a turn of
    // about 161 degrees. The test of 1 + dot keeps a near reversal from dividing by zero.
    if (mitered && 1.0f + dot > 0.0f && beyond < 6.0f)
    {
        // For the right angle above the normals add up to (-1, 1), so the tip lies one half width
        // past b both ways, where the outer sides meet.
        corners[2] = b + (n1 + n2) * (outside / (1.0f + dot));
        corners[3] = start2;
        return 4;
    }
    corners[2] = start2;
    return 3;
}

// How far a round joint's arc stands out beyond the bevel: half the width times 1 - cos (turn /
// 2). A right angle at half width 2 gives 2 * (1 - 0.707), about 0.59. Where a segment has no
// length the turn is unknown, and the full half width makes addPieces() draw the disc.
float roundBulge (Point a, Point b, Point c, float halfWidth) noexcept
{
    const auto d1 = b - a, d2 = c - b;
    const float lengths = std::sqrt ((d1.x * d1.x + d1.y * d1.y) * (d2.x * d2.x + d2.y * d2.y));
    if (! (lengths > 0.0f))
        return halfWidth;
    // Rounding can push the quotient a little past 1 or -1, and below -1 the square root would be
    // of a negative number.
    const float cosTurn = juce::jlimit (-1.0f, 1.0f, (d1.x * d2.x + d1.y * d2.y) / lengths);
    return halfWidth * (1.0f - std::sqrt (0.5f * (1.0f + cosTurn)));
}

// Adds one sample's interval to the rows it touches, each by the share of its height covered. From
// 1.25 to 3.5 with weight 1, row 1 gets 0.75, row 2 gets 1 and row 3 gets 0.5.
void addCoverage (Span span, float weight, float* rows, int rowCount) noexcept
{
    const float top = std::max (span.top, 0.0f);
    const float bottom = std::min (span.bottom, (float) rowCount);
    if (! (top < bottom))
        return;
    const int first = (int) top;
    // A span that reaches the lower edge has its bottom at rowCount, one past the last row. Held
    // to the last row, that row gets its full height.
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

// One span around both, with any gap between them included. An empty one must not take part, since
// its ends may be extreme values.
Span joined (Span a, Span b) noexcept
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return { std::min (a.top, b.top), std::max (a.bottom, b.bottom) };
}

// Finds the rows a stroke may touch without drawing it. The spans are joined to those already in
// `columns`, so several curves can be gathered in turn. Column 0 starts at x `left`, and the rows
// stay in the curve's own coordinates, as redrawRows() expects them.
void addStrokeReach (const Curve& curve, float halfWidth, bool mitered, float left, std::vector<Span>& columns)
{
    const int count = (int) columns.size();
    // Each piece's rows within each column it crosses (its sides at the column's edges and
    // its corners inside), and a row more either way.
    const auto add = [&] (const Point* corners, int n)
    {
        // A joint that needs no filling arrives with no corners.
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
            // The slice of this column that the piece really spans, so that its sides are not
            // followed past its own ends.
            const float x0 = std::max (minX, left + (float) c), x1 = std::min (maxX, left + (float) c + 1.0f);
            float top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest();
            for (int k = 0; k < n; ++k)
            {
                const auto p = corners[k], q = corners[(k + 1) % n];
                const float from = std::max (std::min (p.x, q.x), x0), to = std::min (std::max (p.x, q.x), x1);
                // This side lies wholly left or right of the slice.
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
            columns[(size_t) c] = joined (columns[(size_t) c], { top - 1.0f, bottom + 1.0f });
        }
    };
    const auto down = [] (Point p) { return std::isfinite (p.x) && std::isfinite (p.y); };
    Point corners[4];
    for (size_t i = 0; i + 1 < curve.size(); ++i)
    {
        if (! down (curve[i]) || ! down (curve[i + 1]))
            continue;
        segmentCorners (curve[i], curve[i + 1], halfWidth, corners);
        add (corners, 4);
        // The joint is written over the segment's corners before add() runs, as arguments are
        // evaluated before the call, so the array serves both in turn.
        if (i + 2 < curve.size() && down (curve[i + 2]))
            add (corners, joinCorners (curve[i], curve[i + 1], curve[i + 2], halfWidth, mitered, corners));
    }
}

// The same curve as a path: points that are not finite lift the pen. A, B, NaN, C, D gives two
// separate lines, A to B and C to D.
juce::Path pathOf (const Curve& curve)
{
    juce::Path path;
    bool penDown = false;
    for (const auto& p : curve)
    {
        if (! (std::isfinite (p.x) && std::isfinite (p.y)))
            penDown = false;
        else if (penDown)
            path.lineTo (p);
        else
            path.startNewSubPath (p);
        // Goes down after a finite point, so the point after a gap starts a new line instead of
        // joining across it.
        penDown = penDown || (std::isfinite (p.x) && std::isfinite (p.y));
    }
    return path;
}

} // namespace functionplot

namespace
{
using functionplot::Point;
using functionplot::Span;

bool lifted (Point p) noexcept
{
    return ! (std::isfinite (p.x) && std::isfinite (p.y));
}

// Unions the spans in place, in order from the top.
void mergeSpans (std::vector<Span>& spans)
{
    // A few spans at most: an insertion sort.
    for (size_t i = 1; i < spans.size(); ++i)
        for (size_t j = i; j > 0 && spans[j].top < spans[j - 1].top; --j)
            std::swap (spans[j], spans[j - 1]);
    // The index of the last span kept. The spans 1 to 3, 2 to 5 and 7 to 8 become 1 to 5 and 7 to
    // 8, so overlapping pieces of one stroke count once in a sample.
    size_t kept = 0;
    for (size_t i = 1; i < spans.size(); ++i)
    {
        if (spans[i].top <= spans[kept].bottom)
            spans[kept].bottom = std::max (spans[kept].bottom, spans[i].bottom);
        else
            spans[++kept] = spans[i];
    }
    // An empty list has to stay empty, although kept + 1 is then 1.
    spans.resize (std::min (spans.size(), kept + 1));
}

// Widens each sample's interval to where the polygon's sides cross its vertical line.
template <int count>
void widenHulls (const functionplot::Sides& polygon, const float* xs, float* tops, float* bottoms) noexcept
{
    // The intervals are only ever widened here, so the polygons of a column can be taken one after
    // another in any order. The caller starts them inverted.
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
// Each lane does what the loop does, to the bit.
template <>
void widenHulls<4> (const functionplot::Sides& polygon, const float* xs, float* tops, float* bottoms) noexcept
{
    using Floats = float __attribute__ ((vector_size (16)));
    using Masks = int __attribute__ ((vector_size (16)));
    // Copied byte by byte, as the arrays need not be aligned for a vector.
    const auto load = [] (const float* from)
    {
        Floats v;
        std::memcpy (&v, from, sizeof (v));
        return v;
    };
    const auto choose = [] (Masks which, Floats yes, Floats no)
    {
        // A comparison sets a lane to all ones or all zeros, so the masks pick whole floats by
        // their bits. The casts between vectors of one size reinterpret bits and convert nothing.
        return (Floats) (((Masks) yes & which) | ((Masks) no & ~which));
    };
    const Floats x = load (xs);
    Floats top = load (tops), bottom = load (bottoms);
    for (int k = 0; k < polygon.count; ++k)
    {
        const auto& side = polygon.sides[k];
        const Floats y = side.y + (x - side.left) * side.slope;
        const Masks crosses = (side.left <= x) & (x <= side.right);
        // Strictly less, as in std::min, which keeps the old value on a tie or when y is NaN. The
        // line below matches std::max in the same way.
        top = choose (crosses & (y < top), y, top);
        bottom = choose (crosses & (bottom < y), y, bottom);
    }
    std::memcpy (tops, &top, sizeof (top));
    std::memcpy (bottoms, &bottom, sizeof (bottom));
}
#endif

// Chooses the loop with a fixed number of samples where there is one; other counts go sample by
// sample and give the same intervals.
void widenHulls (const functionplot::Sides& polygon, const float* xs, int count, float* tops, float* bottoms) noexcept
{
    switch (count)
    {
        case 2: widenHulls<2> (polygon, xs, tops, bottoms); break;
        case 4: widenHulls<4> (polygon, xs, tops, bottoms); break;
        default:
            for (int s = 0; s < count; ++s)
                widenHulls<1> (polygon, xs + s, tops + s, bottoms + s);
            break;
    }
}

// A pixel of ink `coverage` of the way over, at most whole.
forcedinline void shade (juce::PixelARGB* pixel, float coverage, juce::PixelARGB colour) noexcept
{
    // The sum of the samples may pass 1 by rounding, hence the limit. Half a pixel gives 127.5 +
    // 0.5 = 128. At 0 the pixel stays untouched.
    const int alpha = (int) (std::min (1.0f, coverage) * 255.0f + 0.5f);
    if (alpha >= 255)
        pixel->blend (colour);
    else if (alpha > 0)
        pixel->blend (colour, (juce::uint32) alpha);
}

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
    // Local copies, which the writes through `line` cannot reach, so the inner loop works on
    // values known not to change.
    std::copy (from, from + samples, a);
    std::copy (to, to + samples, b);
    for (int row = top; row <= bottom; ++row, line += lineStride)
    {
        const auto r = (float) row;
        float share[n];
        // The overlap of the sample's interval with this row: from 2.25 to 3.5, row 2 gets 0.75
        // and row 3 gets 0.5. In row 4 the difference is negative and counts as nothing.
        for (int s = 0; s < samples; ++s)
            share[s] = weight * std::max (0.0f, std::min (b[s], r + 1.0f) - std::max (a[s], r));
        float cover = share[0];
        for (int s = 1; s < samples; ++s)
            cover += share[s];
        // The colours are indexed by the image's row, not by the distance from `top`.
        shade (reinterpret_cast<juce::PixelARGB*> (line), cover, rowColours[row]);
    }
}

juce::PixelARGB premultiplied (juce::Colour colour)
{
    // The pixel comes with its colour already multiplied by its alpha, the form that an ARGB image
    // and blend() work with.
    return colour.getPixelARGB();
}
} // namespace

// Places the plot in device pixels. At an unchanged size the image is kept and just emptied; a new
// size replaces it along with the records kept for each column. Either way the curves have to be
// drawn again, since their points are measured from the area's corner.
void FunctionPlot::setArea (juce::Rectangle<int> deviceArea)
{
    if (deviceArea.getWidth() != image.getWidth() || deviceArea.getHeight() != image.getHeight() || ! image.isValid())
    {
        firstPhysical = 0;
        columnCount = deviceArea.isEmpty() ? 0 : deviceArea.getWidth();
        // A software image, as the code here writes to its pixels directly. An empty area leaves
        // no image, which the drawing calls test for.
        image = deviceArea.isEmpty() ? juce::Image()
                                     : juce::Image (juce::Image::ARGB, deviceArea.getWidth(), deviceArea.getHeight(), true,
                                                    juce::SoftwareImageType());
        const auto columns = (size_t) std::max (0, deviceArea.getWidth());
        // INT_MAX and -1 stand for no ink: a loop from top to bottom then does not run, and the
        // first min and max take over the real rows.
        inkTop.assign (columns, INT_MAX);
        inkBottom.assign (columns, -1);
        chosen.assign (columns, 0);
        windowTop.assign (columns, 0);
        windowBottom.assign (columns, deviceArea.getHeight() - 1);
        coverage.assign ((size_t) std::max (0, deviceArea.getHeight()), 0.0f);
        // A new image: all of it is new to whoever shows it.
        changeTop.assign (columns, 0);
        changeBottom.assign (columns, deviceArea.getHeight() - 1);
        someColumns = false;
        columnsFrom = 0;
        columnsTo = INT_MAX;
    }
    else
    {
        clear();
    }
    area = deviceArea;
}

void FunctionPlot::clear()
{
    // redrawColumns() does the emptying but also marks the columns as chosen. The second call
    // undoes this, so that the next curve is drawn in all of them with no windows left over.
    allColumns();
    redrawColumns (0, image.getWidth() - 1);
    allColumns();
}

void FunctionPlot::allColumns() noexcept
{
    // The flags need wiping only after a choice, as they are zero otherwise.
    if (someColumns)
        std::fill (chosen.begin(), chosen.end(), 0);
    someColumns = false;
    columnsFrom = 0;
    columnsTo = INT_MAX;
}

// Counts for each column the chosen ones left of it, with the total at the end: flags 0, 1, 1, 0
// give 0, 0, 1, 2, 2. Whoever changes a flag has to reset chosenCounted, or the searches below
// work on old counts.
void FunctionPlot::countChosen()
{
    if (chosenCounted)
        return;
    const int w = image.getWidth();
    chosenBefore.resize ((size_t) w + 1);
    chosenBefore[0] = 0;
    for (int c = 0; c < w; ++c)
        chosenBefore[(size_t) c + 1] = chosenBefore[(size_t) c] + chosen[(size_t) c];
    chosenCounted = true;
}

// Returns `column` itself if it is chosen, else the next chosen one, else the image's width. With
// the counts 0, 0, 1, 2, 2 a search from 0 stops at entry 2 and returns 1; from 3 it finds nothing
// and returns 4. The column may be at most the width.
int FunctionPlot::nextChosen (int column)
{
    // The first column right of here with more chosen columns left of it than here.
    countChosen();
    const auto next = std::upper_bound (chosenBefore.begin() + column + 1, chosenBefore.end(), chosenBefore[(size_t) column]);
    return next == chosenBefore.end() ? image.getWidth() : (int) (next - chosenBefore.begin()) - 1;
}

// Whether an interval in image coordinates touches a column that is to be drawn, answered from two
// counts however wide the interval is.
bool FunctionPlot::drawsBetween (float left, float right)
{
    if (! someColumns)
        return true;
    const int w = image.getWidth();
    countChosen();
    // Beyond the image there is nothing to draw, and a NaN end counts as no interval. This also
    // comes before the ends are used as indices.
    if (! (left <= right) || right < 0.0f || left >= (float) w)
        return false;
    const int first = std::max (0, floorToInt (left)), last = std::min (w - 1, floorToInt (right));
    // The counts differ exactly when a chosen column lies from first to last, both included.
    return chosenBefore[(size_t) last + 1] > chosenBefore[(size_t) first];
}

void FunctionPlot::changed (int column, int top, int bottom) noexcept
{
    // Callers may hand over the markers for no ink as they are; without this test INT_MAX and -1
    // would pass for rows.
    if (top > bottom)
        return;
    changeTop[(size_t) column] = std::min (changeTop[(size_t) column], top);
    changeBottom[(size_t) column] = std::max (changeBottom[(size_t) column], bottom);
}

void FunctionPlot::forgetChanges()
{
    std::fill (changeTop.begin(), changeTop.end(), INT_MAX);
    std::fill (changeBottom.begin(), changeBottom.end(), -1);
}

// Empties a range of columns and limits the drawing that follows to the columns chosen so far.
// Calls add up until allColumns() ends the choice.
void FunctionPlot::redrawColumns (int first, int last)
{
    if (! image.isValid())
        return;
    first = std::max (0, first);
    last = std::min (image.getWidth() - 1, last);
    // The first choice turns "all columns" into "those named", starting from an inverted range
    // that the min and max below take over. This happens before the test for an empty range, which
    // therefore still ends the state of all columns.
    if (! someColumns)
    {
        someColumns = true;
        columnsFrom = INT_MAX;
        columnsTo = -1;
    }
    if (first > last)
        return;
    columnsFrom = std::min (columnsFrom, first);
    columnsTo = std::max (columnsTo, last);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    chosenCounted = false;
    for (int column = first; column <= last; ++column)
    {
        chosen[(size_t) column] = 1;
        // The whole height is open, which also replaces a narrower window from an earlier
        // redrawRows().
        windowTop[(size_t) column] = 0;
        windowBottom[(size_t) column] = image.getHeight() - 1;
        for (int row = inkTop[(size_t) column]; row <= inkBottom[(size_t) column]; ++row)
            reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (physical (column), row))->setARGB (0, 0, 0, 0);
        // Reported before the two lines below forget which rows were emptied.
        changed (column, inkTop[(size_t) column], inkBottom[(size_t) column]);
        inkTop[(size_t) column] = INT_MAX;
        inkBottom[(size_t) column] = -1;
    }
}

// Opens part of one column, in rows of the image with both ends included.
void FunctionPlot::redrawRows (int column, int top, int bottom)
{
    if (! image.isValid())
        return;
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    reopen (data, column, top, bottom);
}

// Opens one span of rows for each column, given in device pixels. With the area's top at 100, a
// span from 103.25 to 106.5 opens rows 3 to 7, rounded outwards so that no row touched in part
// keeps its old ink.
void FunctionPlot::redrawRows (const std::vector<functionplot::Span>& rows)
{
    if (! image.isValid())
        return;
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const int columns = std::min ((int) rows.size(), image.getWidth());
    for (int column = 0; column < columns; ++column)
        if (const auto span = rows[(size_t) column]; ! span.isEmpty())
            reopen (data, column, floorToInt (span.top) - area.getY(), ceilToInt (span.bottom) - area.getY());
}

// Empties the rows of a column that are to be drawn again and makes them its window; rasterise()
// cuts new ink to it, so the ink above and below is neither lost nor shaded twice.
void FunctionPlot::reopen (juce::Image::BitmapData& data, int column, int top, int bottom)
{
    if (column < 0 || column >= image.getWidth())
        return;
    if (! someColumns)
    {
        someColumns = true;
        columnsFrom = INT_MAX;
        columnsTo = -1;
    }
    top = std::max (0, top);
    bottom = std::min (image.getHeight() - 1, bottom);
    if (top > bottom)
        return;
    chosenCounted = false;
    chosen[(size_t) column] = 1;
    columnsFrom = std::min (columnsFrom, column);
    columnsTo = std::max (columnsTo, column);
    // A second call for the same column replaces its window and does not widen it, so the rows to
    // draw again have to come as one interval.
    windowTop[(size_t) column] = top;
    windowBottom[(size_t) column] = bottom;
    const int from = std::max (top, inkTop[(size_t) column]), to = std::min (bottom, inkBottom[(size_t) column]);
    if (from > to)
        return;
    auto* line = data.getPixelPointer (physical (column), from);
    for (int row = from; row <= to; ++row, line += data.lineStride)
        reinterpret_cast<juce::PixelARGB*> (line)->setARGB (0, 0, 0, 0);
    // The ink's bounds are left as they were. They may now be wider than the ink itself, which
    // costs a later clearing a few empty rows but misses none.
    changed (column, from, to);
}

// Moves what is drawn `left` columns to the left and `down` rows down, or up if negative, so that
// a running curve needs drawing just at its new end. A negative `left` does nothing, not even the
// vertical part.
void FunctionPlot::scroll (int left, int down)
{
    const int w = image.getWidth(), h = image.getHeight();
    if (! image.isValid() || left < 0 || (left == 0 && down == 0))
        return;
    // Nothing drawn would stay inside the image.
    if (left >= w || std::abs (down) >= h)
    {
        clear();
        return;
    }
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

    // Sideways the columns only turn: the first `left` go round to the right, emptied.
    for (int column = 0; column < left; ++column)
        for (int row = inkTop[(size_t) column]; row <= inkBottom[(size_t) column]; ++row)
            reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (physical (column), row))->setARGB (0, 0, 0, 0);
    // No pixels move: a change of the starting column is enough, and the columns emptied above
    // become the last ones. Hence physical() has to stand between a column and its pixels
    // everywhere.
    firstPhysical = physical (left);

    // Up or down, the rows that hold ink anywhere move; the rest are empty.
    if (down != 0)
    {
        // The leftmost columns are not asked, as their ink has just been wiped.
        int top = INT_MAX, bottom = -1;
        for (int column = left; column < w; ++column)
        {
            top = std::min (top, inkTop[(size_t) column]);
            bottom = std::max (bottom, inkBottom[(size_t) column]);
        }
        // Whole lines in memory order, so it does not matter here where the first column lies.
        const auto bytes = (size_t) data.pixelStride * (size_t) w;
        // Rows that receive ink or lose it, taken in the order that reads each source row
        // before it is written over.
        const int first = top <= bottom ? std::max (0, std::min (top, top + down)) : 0;
        const int last = top <= bottom ? std::min (h - 1, std::max (bottom, bottom + down)) : -1;
        for (int k = 0; k <= last - first; ++k)
        {
            // Ink in rows 10 to 20 moved down by 5 concerns rows 10 to 25. Taken from the bottom,
            // rows 25 to 15 receive rows 20 to 10, and rows 14 to 10 are emptied. Taken from the
            // top, row 15 would be overwritten before row 20 had read it.
            const int row = down > 0 ? last - k : first + k;
            const int from = row - down;
            if (from >= top && from <= bottom)
                std::memcpy (data.getLinePointer (row), data.getLinePointer (from), bytes);
            else
                std::memset (data.getLinePointer (row), 0, bytes);
        }
    }

    for (int column = 0; column < w; ++column)
    {
        // The source lies at or right of the column written, so going left to right its bounds are
        // still the old ones when read.
        const int from = column + left;
        int newTop = INT_MAX, newBottom = -1;
        if (from < w && inkTop[(size_t) from] <= inkBottom[(size_t) from])
        {
            newTop = std::max (0, inkTop[(size_t) from] + down);
            newBottom = std::min (h - 1, inkBottom[(size_t) from] + down);
            // The column's ink has left the image at the top or bottom.
            if (newTop > newBottom)
                newTop = INT_MAX, newBottom = -1;
        }
        // Both the rows the old ink leaves and those the new ink takes must be shown again, so
        // this comes before the bounds are overwritten.
        changed (column, inkTop[(size_t) column], inkBottom[(size_t) column]);
        changed (column, newTop, newBottom);
        inkTop[(size_t) column] = newTop;
        inkBottom[(size_t) column] = newBottom;
    }
}

// The column counts from the left edge as shown, whatever scrolling did to the order in memory.
// Neither index is checked.
juce::PixelARGB FunctionPlot::pixel (int column, int row) const
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    return *reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (physical (column), row));
}

// Cuts a curve into the pieces of its stroke, in image coordinates: a rectangle for each segment,
// and wedges or discs at the joints and round ends. Pieces that cannot reach a column to be drawn
// are left out. The results stay in `pieces` and `monotone` for stroke().
void FunctionPlot::addPieces (const Curve& curve, float halfWidth, Joints joints)
{
    pieces.clear();
    monotone.clear();
    const auto origin = area.getPosition().toFloat();
    const auto addPolygon = [this] (const Point* corners, int count)
    {
        Piece piece;
        piece.polygon = functionplot::sidesOf (corners, count);
        piece.left = piece.polygon.left;
        piece.right = piece.polygon.right;
        // The stretch under way is the last entry in `monotone`, so that entry has to be added
        // before the first of its pieces.
        piece.stretch = (int) monotone.size() - 1;
        pieces.push_back (piece);
    };
    const auto addDisc = [this, halfWidth] (Point centre)
    {
        Piece piece;
        piece.left = centre.x - halfWidth;
        piece.right = centre.x + halfWidth;
        // A disc has no polygon sides, and by that stroke() tells it from the other pieces.
        piece.centre = centre;
        piece.radius = halfWidth;
        piece.stretch = (int) monotone.size() - 1;
        pieces.push_back (piece);
    };
    // A round joint whose arc lies this close to its bevel is drawn as the bevel: the
    // difference is far below what a pixel's shade shows, and the bevel is narrower.
    constexpr float invisibleBulge = 0.02f;

    // Only what may reach into the columns drawn (a miter's tip lies within about six
    // half widths of its point).
    const float reach = 8.0f * halfWidth + 1.0f;
    const float reachFrom = (float) columnsFrom - 8.0f * halfWidth - 1.0f;
    // With all columns open columnsTo is INT_MAX, so the image's width takes its place.
    const float reachTo = (float) std::min (columnsTo, image.getWidth()) + 1.0f + 8.0f * halfWidth;

    // One stretch of the pen down at a time, its points from `first` up to `end`.
    size_t first = 0;
    while (first < curve.size())
    {
        if (lifted (curve[first]))
        {
            ++first;
            continue;
        }
        // Points closer than the framework's shortest segment count as one.
        std::vector<Point>& line = lineScratch;
        line.clear();
        size_t end = first;
        for (; end < curve.size() && ! lifted (curve[end]); ++end)
        {
            const auto p = curve[end] - origin;
            // The limit is a hundredth of a pixel, squared. It is measured from the last point
            // kept, so small steps add up: of points 0.004 apart every third is kept.
            if (line.empty() || line.back().getDistanceSquaredFrom (p) > 0.0001f)
                line.push_back (p);
        }
        first = end;
        if (line.size() < 2)
            continue; // a single point leaves no ink
        // A stretch whose x never goes back crosses each vertical line once, and what its
        // stroke covers on that line is one interval (a point between two covered ones
        // lies within half a width of where the curve crosses its row).
        monotone.push_back (std::is_sorted (line.begin(), line.end(),
                                            [] (Point a, Point b) { return a.x < b.x; }) ? 1 : 0);

        Point corners[4];
        for (size_t i = 0; i + 1 < line.size(); ++i)
        {
            const float left = std::min (line[i].x, line[i + 1].x), right = std::max (line[i].x, line[i + 1].x);
            // Two plain comparisons drop what lies outside the whole range, and drawsBetween()
            // then finds the gaps between chosen columns.
            if (right < reachFrom || left > reachTo || ! drawsBetween (left - reach, right + reach))
                continue;
            functionplot::segmentCorners (line[i], line[i + 1], halfWidth, corners);
            addPolygon (corners, 4);
        }
        const bool round = joints == Joints::round;
        if (round)
        {
            // Round strokes get a disc at both ends; mitered ones end flat with their rectangles.
            for (const auto tip : { line.front(), line.back() })
                if (drawsBetween (tip.x - reach, tip.x + reach))
                    addDisc (tip);
        }
        for (size_t i = 1; i + 1 < line.size(); ++i)
        {
            if (line[i].x < reachFrom || line[i].x > reachTo || ! drawsBetween (line[i].x - reach, line[i].x + reach))
                continue;
            // A round joint too slight for a disc falls through to joinCorners() with `mitered`
            // false and becomes a bevel. A return of 0 adds nothing.
            if (round && functionplot::roundBulge (line[i - 1], line[i], line[i + 1], halfWidth) > invisibleBulge)
                addDisc (line[i]);
            else if (const int count = functionplot::joinCorners (line[i - 1], line[i], line[i + 1], halfWidth, ! round, corners))
                addPolygon (corners, count);
        }
    }
}

// Shades a column from the coverage gathered for it. The rows given must include those
// addCoverage() wrote to: they are set back to zero here, and what was left out would show up in
// the next column.
void FunctionPlot::blendColumn (juce::Image::BitmapData& data, int column, int top, int bottom,
                                const std::vector<juce::PixelARGB>& rowColours)
{
    top = std::max (0, top);
    bottom = std::min (image.getHeight() - 1, bottom);
    for (int row = top; row <= bottom; ++row)
    {
        shade (reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (physical (column), row)), coverage[(size_t) row],
               rowColours[(size_t) row]);
        coverage[(size_t) row] = 0.0f;
    }
    inked (column, top, bottom);
}

// Shades a column straight from one interval a sample, without the coverage buffer that
// blendColumn() needs.
void FunctionPlot::blendHulls (juce::Image::BitmapData& data, int column, const Hulls& hulls, int samples, int top,
                               int bottom, const std::vector<juce::PixelARGB>& rowColours)
{
    const auto rows = (float) image.getHeight();
    // Each sample's interval within the image; an empty one covers nothing.
    float from[mostSamples], to[mostSamples];
    for (int s = 0; s < samples; ++s)
    {
        from[s] = std::max (hulls.top[s], 0.0f);
        to[s] = std::min (hulls.bottom[s], rows);
        if (! (from[s] < to[s]))
            from[s] = to[s] = 0.0f;
    }
    top = std::max (0, top);
    bottom = std::min (image.getHeight() - 1, bottom);
    if (top > bottom)
        return;

    auto* line = data.getPixelPointer (physical (column), top);
    const auto* shades = rowColours.data();
    // Turns the number of samples into a template argument, so that the loops inside have a fixed
    // length.
    switch (samples)
    {
        case 1: shadeHullRows<1> (line, data.lineStride, from, to, top, bottom, shades); break;
        case 2: shadeHullRows<2> (line, data.lineStride, from, to, top, bottom, shades); break;
        case 3: shadeHullRows<3> (line, data.lineStride, from, to, top, bottom, shades); break;
        case 4: shadeHullRows<4> (line, data.lineStride, from, to, top, bottom, shades); break;
        case 5: shadeHullRows<5> (line, data.lineStride, from, to, top, bottom, shades); break;
        case 6: shadeHullRows<6> (line, data.lineStride, from, to, top, bottom, shades); break;
        case 7: shadeHullRows<7> (line, data.lineStride, from, to, top, bottom, shades); break;
        default: shadeHullRows<8> (line, data.lineStride, from, to, top, bottom, shades); break;
    }
    // The default above stands for eight samples, so a higher maximum needs more cases.
    static_assert (mostSamples == 8);
    inked (column, top, bottom);
}

void FunctionPlot::inked (int column, int top, int bottom) noexcept
{
    inkTop[(size_t) column] = std::min (inkTop[(size_t) column], top);
    inkBottom[(size_t) column] = std::max (inkBottom[(size_t) column], bottom);
    changed (column, top, bottom);
}

// The walk over columns that stroke() and fill() share. hullsAt gives one interval a sample and
// returns false where one is not enough; spansAt then lists the intervals for each sample instead.
// Column and row limits are applied here, so neither callback has to know of them.
template <typename HullsAt, typename SpansAt>
void FunctionPlot::rasterise (juce::Image::BitmapData& data, int firstColumn, int lastColumn, int samples,
                              const std::vector<juce::PixelARGB>& rowColours, HullsAt&& hullsAt, SpansAt&& spansAt)
{
    // The sample arrays hold mostSamples entries, so a larger request is cut down.
    samples = juce::jlimit (1, (int) mostSamples, samples);
    const float weight = 1.0f / (float) samples;
    const int height = image.getHeight();
    firstColumn = std::max ({ 0, firstColumn, columnsFrom });
    lastColumn = std::min ({ image.getWidth() - 1, lastColumn, columnsTo });
    float xs[mostSamples];
    // Only the columns drawn into: a screen that draws a few at each end of its curves
    // passes over none of those between.
    for (int column = nextDrawnInto (firstColumn); column <= lastColumn; column = nextDrawnInto (column + 1))
    {
        // The rows drawn into: all, or the window of a column drawn again in part.
        const float windowFrom = someColumns ? (float) windowTop[(size_t) column] : 0.0f;
        // The window's last row is included, while a span's bottom is an edge, hence the 1: rows 3
        // to 7 reach from 3.0 to 8.0.
        const float windowTo = someColumns ? (float) windowBottom[(size_t) column] + 1.0f : (float) height;
        // Each sample sits in the middle of its share of the column: four samples in column 10 lie
        // at 10.125, 10.375, 10.625 and 10.875.
        for (int s = 0; s < samples; ++s)
            xs[s] = (float) column + ((float) s + 0.5f) * weight;
        int top = INT_MAX, bottom = -1;

        Hulls hulls;
        std::fill (std::begin (hulls.top), std::end (hulls.top), std::numeric_limits<float>::max());
        std::fill (std::begin (hulls.bottom), std::end (hulls.bottom), std::numeric_limits<float>::lowest());
        if (hullsAt (column, xs, samples, hulls))
        {
            // The rows from the highest sample's top to the lowest one's bottom (rounding
            // down keeps the order, so it is done once for them all).
            float highest = std::numeric_limits<float>::max(), lowest = std::numeric_limits<float>::lowest();
            for (int s = 0; s < samples; ++s)
            {
                hulls.top[s] = std::max (hulls.top[s], windowFrom);
                hulls.bottom[s] = std::min (hulls.bottom[s], windowTo);
                // The sample meets no ink, or none inside the window. Its inverted interval is
                // turned into an empty one in blendHulls().
                if (! (hulls.top[s] <= hulls.bottom[s]))
                    continue;
                highest = std::min (highest, hulls.top[s]);
                lowest = std::max (lowest, hulls.bottom[s]);
            }
            // If no sample was covered the two are still inverted, and the column is passed over.
            if (highest <= lowest)
                blendHulls (data, column, hulls, samples, floorToInt (highest), floorToInt (lowest), rowColours);
            continue;
        }

        for (int s = 0; s < samples; ++s)
        {
            // The slower way, for columns where a curve turns back or separate stretches meet.
            // Overlaps are merged before they are added, or they would be counted twice.
            spans.clear();
            spansAt (column, xs[s], spans);
            if (spans.empty())
                continue;
            if (spans.size() > 1)
                mergeSpans (spans);
            for (auto span : spans)
            {
                span.top = std::max (span.top, windowFrom);
                span.bottom = std::min (span.bottom, windowTo);
                if (span.isEmpty())
                    continue;
                functionplot::addCoverage (span, weight, coverage.data(), height);
                top = std::min (top, (int) std::floor (span.top));
                bottom = std::max (bottom, (int) std::floor (span.bottom));
            }
        }
        if (top <= bottom)
            blendColumn (data, column, top, bottom, rowColours);
    }
}

// Draws a curve as one stroke. Its pieces are united before the colour is blended, so a
// translucent stroke does not darken where its own segments overlap.
void FunctionPlot::stroke (const Curve& curve, float width, Joints joints, juce::Colour colour, int samples)
{
    if (! image.isValid() || ! (width > 0.0f))
        return;
    addPieces (curve, 0.5f * width, joints);
    if (pieces.empty())
        return;

    // Each piece in the columns it reaches into.
    const int columns = image.getWidth();
    bucketStart.assign ((size_t) columns + 1, 0);
    int firstColumn = INT_MAX, lastColumn = -1;
    const auto columnsOf = [columns] (const Piece& piece)
    {
        // For a piece beside the image the first column comes out past the last, and the loops
        // below skip it.
        return std::pair { std::max (0, floorToInt (piece.left)), std::min (columns - 1, floorToInt (piece.right)) };
    };
    for (const auto& piece : pieces)
    {
        const auto [c0, c1] = columnsOf (piece);
        for (int c = c0; c <= c1; ++c)
            ++bucketStart[(size_t) c + 1];
        if (c0 <= c1)
        {
            firstColumn = std::min (firstColumn, c0);
            lastColumn = std::max (lastColumn, c1);
        }
    }
    // The counts were stored one place to the right, so a running sum makes them starts: 2, 0 and
    // 1 pieces give 0, 2, 2, 3. Column c owns the entries from bucketStart[c] up to bucketStart[c
    // + 1].
    for (int c = 0; c < columns; ++c)
        bucketStart[(size_t) c + 1] += bucketStart[(size_t) c];
    bucket.resize ((size_t) bucketStart[(size_t) columns]);
    {
        std::vector<int>& fillAt = fillScratch;
        // A copy of the starts that moves on as the entries are written, since the starts
        // themselves are still needed. The last one, the total, belongs to no column.
        fillAt.assign (bucketStart.begin(), bucketStart.end() - 1);
        for (int i = 0; i < (int) pieces.size(); ++i)
        {
            const auto [c0, c1] = columnsOf (pieces[(size_t) i]);
            for (int c = c0; c <= c1; ++c)
                bucket[(size_t) fillAt[(size_t) c]++] = i;
        }
    }

    // rasterise() takes a colour for each row because of fill()'s gradient; a stroke has the same
    // one throughout.
    colours.assign ((size_t) image.getHeight(), premultiplied (colour));
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const auto hullsAt = [this] (int column, const float* xs, int count, Hulls& hulls)
    {
        // A column whose pieces all belong to one stretch that runs left to right is
        // covered in one interval a sample: its ends are the pieces' extremes.
        const int from = bucketStart[(size_t) column], to = bucketStart[(size_t) column + 1];
        // A column without pieces passes on and returns true with its intervals still inverted, so
        // nothing is drawn there.
        if (from < to)
        {
            const int stretch = pieces[(size_t) bucket[(size_t) from]].stretch;
            if (monotone[(size_t) stretch] == 0)
                return false;
            for (int i = from + 1; i < to; ++i)
                if (pieces[(size_t) bucket[(size_t) i]].stretch != stretch)
                    return false;
        }
        for (int i = from; i < to; ++i)
        {
            const auto& piece = pieces[(size_t) bucket[(size_t) i]];
            if (piece.polygon.count == 0)
            {
                for (int s = 0; s < count; ++s)
                    if (const auto span = functionplot::discSpan (piece.centre, piece.radius, xs[s]); ! span.isEmpty())
                    {
                        hulls.top[s] = std::min (hulls.top[s], span.top);
                        hulls.bottom[s] = std::max (hulls.bottom[s], span.bottom);
                    }
                continue;
            }
            widenHulls (piece.polygon, xs, count, hulls.top, hulls.bottom);
        }
        return true;
    };
    rasterise (data, firstColumn, lastColumn, samples, colours, hullsAt, [this] (int column, float x, std::vector<Span>& out)
    {
        for (int i = bucketStart[(size_t) column]; i < bucketStart[(size_t) column + 1]; ++i)
        {
            const auto& piece = pieces[(size_t) bucket[(size_t) i]];
            // Pieces are sorted by whole columns, so one may reach into this column and still miss
            // this sample.
            if (! (piece.left <= x && x <= piece.right))
                continue;
            const auto span = piece.polygon.count > 0 ? functionplot::spanOf (piece.polygon, x)
                                                      : functionplot::discSpan (piece.centre, piece.radius, x);
            if (! span.isEmpty())
                out.push_back (span);
        }
    });
}

// Fills between a curve and a horizontal baseline, both in device pixels. Of the gradient only the
// heights of its two points count, so it runs straight up or down. The curve's x must not go back,
// because the search below moves forward only.
void FunctionPlot::fill (const Curve& curve, float baseline, const juce::ColourGradient& gradient)
{
    if (! image.isValid() || curve.size() < 2)
        return;
    const auto origin = area.getPosition().toFloat();
    const float base = baseline - origin.y;

    // The gradient's colour at the middle of each row.
    const float y1 = gradient.point1.y, y2 = gradient.point2.y;
    colours.resize ((size_t) image.getHeight());
    for (int row = 0; row < image.getHeight(); ++row)
    {
        const float y = origin.y + (float) row + 0.5f;
        // A gradient from y 100 to 200 puts the row centred on 150.5 at 0.505. Rows beyond its
        // ends take the end colours, and one without height takes its first colour.
        const double position = y2 != y1 ? juce::jlimit (0.0, 1.0, (double) ((y - y1) / (y2 - y1))) : 0.0;
        colours[(size_t) row] = premultiplied (gradient.getColourAtPosition (position));
    }

    const float left = curve.front().x - origin.x, right = curve.back().x - origin.x;
    // Kept from one sample to the next: rasterise() asks from left to right, so the curve is
    // walked through once for the whole image.
    size_t segment = 0;
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    // Between the curve and the baseline: one interval a sample.
    const auto hullsAt = [&] (int, const float* xs, int count, Hulls& hulls)
    {
        for (int s = 0; s < count; ++s)
        {
            const float x = xs[s];
            if (! (left <= x && x <= right))
                continue;
            // Stops at the last segment, so that segment + 1 is a valid index even if rounding
            // puts x a little past the end.
            while (segment + 2 < curve.size() && curve[segment + 1].x - origin.x < x)
                ++segment;
            const auto a = curve[segment] - origin, b = curve[segment + 1] - origin;
            // Next to a gap in the curve the sample stays uncovered.
            if (lifted (a) || lifted (b))
                continue;
            // Along a vertical step the higher end is taken, which also avoids a division by zero.
            const float y = b.x != a.x ? a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x) : std::min (a.y, b.y);
            // Ordered by height, so a curve that dips below the baseline is filled as well.
            hulls.top[s] = std::min (y, base);
            hulls.bottom[s] = std::max (y, base);
        }
        return true;
    };
    // hullsAt returns true in all cases here, so the function for separate spans is not called and
    // can be empty.
    rasterise (data, (int) std::floor (left), (int) std::floor (right), functionplot::samplesPerPixel, colours, hullsAt,
               [] (int, float, std::vector<Span>&) {});
}
