/*
 * Draws curves into those columns of an image that are open for drawing. A stroke is cut into
 * polygons and discs by addPieces, sorted into a bucket for each column and passed to rasterise; a
 * fill goes to rasterise directly as the interval between curve and baseline. For a column,
 * rasterise first asks for one interval a sample and blends that, and falls back on lists of
 * spans, summed in coverage, when one interval would not do. The lists are members reused between
 * calls, so stroke has to finish with its pieces before the next stroke begins.
 */
#include "screens/CurveImage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace
{
using curves::ceilToInt;
using curves::floorToInt;
using curves::Point;
using curves::Span;

juce::PixelARGB premultiplied (juce::Colour colour)
{
    return colour.getPixelARGB();
}
} // namespace

// Rebuilds pieces and monotone from the curve, moved into the image's coordinates by taking off
// the area's origin. A piece holds the index of its stretch in monotone, read as size() - 1, so a
// stretch's entry has to be pushed before its pieces are added.
void CurveImage::addPieces (const Curve& curve, float halfWidth, Joints joints)
{
    pieces.clear();
    // Holds 1 for a stretch whose x never steps back and 0 otherwise. Equal neighbours pass: 1, 2,
    // 2, 3 gives 1, while 1, 3, 2 gives 0, as does a stretch drawn from right to left.
    monotone.clear();
    const auto origin = area.getPosition().toFloat();
    const auto addPolygon = [this] (const Point* corners, int count)
    {
        Piece piece;
        piece.polygon = curves::sidesOf (corners, count);
        piece.left = piece.polygon.left;
        piece.right = piece.polygon.right;
        piece.stretch = (int) monotone.size() - 1;
        pieces.push_back (piece);
    };
    const auto addDisc = [this, halfWidth] (Point centre)
    {
        Piece piece;
        piece.left = centre.x - halfWidth;
        piece.right = centre.x + halfWidth;
        // The polygon is left unset: stroke knows a disc by its polygon.count of 0.
        piece.centre = centre;
        piece.radius = halfWidth;
        piece.stretch = (int) monotone.size() - 1;
        pieces.push_back (piece);
    };
    // A round joint whose arc lies this close to its bevel is drawn as the bevel: the
    // difference is far below what a pixel's shade shows, and the bevel is narrower.
    constexpr float invisibleBulge = 0.02f;

    // Only what may reach into the columns open.
    const float reach = curves::inkReachOf (2.0f * halfWidth, joints);
    const float reachFrom = (float) open.first() - reach;
    // Column c covers x from c to c + 1, hence the extra 1. With columns 10 to 12 open and a reach
    // of 3, segments between 7 and 16 are kept.
    const float reachTo = (float) open.last() + 1.0f + reach;

    // One stretch of the pen down at a time, its points from `first` up to `end`.
    size_t first = 0;
    while (first < curve.size())
    {
        if (curves::liftsPen (curve[first]))
        {
            ++first;
            continue;
        }
        // Points closer than the framework's shortest segment count as one.
        std::vector<Point>& line = lineScratch;
        line.clear();
        size_t end = first;
        for (; end < curve.size() && ! curves::liftsPen (curve[end]); ++end)
        {
            const auto p = curve[end] - origin;
            // The distance is squared, so the limit is 0.01. It is measured from the last point
            // kept, so a run of tiny steps still yields a point once they add up.
            if (line.empty() || line.back().getDistanceSquaredFrom (p) > 0.0001f)
                line.push_back (p);
        }
        // Set before the length check, so that a stretch too short to draw is passed over and not
        // met again.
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
            // The first two tests use the outer bounds of the open columns; the last one also
            // drops a segment that falls in a gap between them.
            if (right < reachFrom || left > reachTo || ! open.anyBetween (left - reach, right + reach))
                continue;
            curves::segmentCorners (line[i], line[i + 1], halfWidth, corners);
            addPolygon (corners, 4);
        }
        const bool round = joints == Joints::round;
        if (round)
        {
            for (const auto tip : { line.front(), line.back() })
                if (open.anyBetween (tip.x - reach, tip.x + reach))
                    addDisc (tip);
        }
        // Inner points only, as a joint needs a neighbour on both sides: three points give one
        // joint, two give none.
        for (size_t i = 1; i + 1 < line.size(); ++i)
        {
            if (line[i].x < reachFrom || line[i].x > reachTo || ! open.anyBetween (line[i].x - reach, line[i].x + reach))
                continue;
            // A round joint with too small a bulge falls through to joinCorners, like the other
            // joints. A count of 0 from there adds no piece.
            if (round && curves::roundBulge (line[i - 1], line[i], line[i + 1], halfWidth) > invisibleBulge)
                addDisc (line[i]);
            else if (const int count = curves::joinCorners (line[i - 1], line[i], line[i + 1], halfWidth, ! round, corners))
                addPolygon (corners, count);
        }
    }
}

// Blends one column from the coverage summed for it and sets the entries back to 0, because the
// next column adds onto the same buffer. The rows passed must take in all that were added to, or
// the remainder would show up as ink in a later column. A span ending on the lower edge of a
// 100-row image gives bottom 100, which is clamped to 99.
void CurveImage::blendColumn (juce::Image::BitmapData& data, int column, int top, int bottom,
                              const std::vector<juce::PixelARGB>& rowColours)
{
    top = std::max (0, top);
    bottom = std::min (image.getHeight() - 1, bottom);
    for (int row = top; row <= bottom; ++row)
    {
        curves::shade (reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (physical (column), row)), coverage[(size_t) row],
               rowColours[(size_t) row]);
        coverage[(size_t) row] = 0.0f;
    }
    inked (column, top, bottom);
}

void CurveImage::blendHulls (juce::Image::BitmapData& data, int column, const curves::Hulls& hulls, int samples, int top,
                             int bottom, const std::vector<juce::PixelARGB>& rowColours)
{
    const auto rows = (float) image.getHeight();
    // Each sample's interval within the image; an empty one covers nothing.
    float from[curves::mostSamples], to[curves::mostSamples];
    for (int s = 0; s < samples; ++s)
    {
        from[s] = std::max (hulls.top[s], 0.0f);
        to[s] = std::min (hulls.bottom[s], rows);
        // Both ends at 0 give a share of 0 in every row. The negated test also catches an end that
        // is NaN, which a plain from >= to would let through.
        if (! (from[s] < to[s]))
            from[s] = to[s] = 0.0f;
    }
    top = std::max (0, top);
    bottom = std::min (image.getHeight() - 1, bottom);
    if (top > bottom)
        return;

    // The pixel pointer starts at row top and is stepped on by lineStride, whereas the colours are
    // passed from row 0, since they are indexed by the row number itself.
    curves::shadeHullRows (data.getPixelPointer (physical (column), top), data.lineStride, from, to, samples, top, bottom,
                           rowColours.data());
    inked (column, top, bottom);
}

template <typename HullsAt, typename SpansAt>
void CurveImage::rasterise (juce::Image::BitmapData& data, int firstColumn, int lastColumn, int samples,
                            const std::vector<juce::PixelARGB>& rowColours, HullsAt&& hullsAt, SpansAt&& spansAt)
{
    // Any count but the glow's becomes samplesPerPixel: shadeHullRows takes just these two, and xs
    // and the hulls have room for mostSamples.
    samples = samples == curves::glowSamplesPerPixel ? samples : curves::samplesPerPixel;
    const float weight = 1.0f / (float) samples;
    const int height = image.getHeight();
    firstColumn = std::max ({ 0, firstColumn, open.first() });
    lastColumn = std::min ({ image.getWidth() - 1, lastColumn, open.last() });
    float xs[curves::mostSamples];
    // Only the columns drawn into: a screen that draws a few at each end of its curves
    // passes over none of those between.
    for (int column = open.next (firstColumn); column <= lastColumn; column = open.next (column + 1))
    {
        // The rows drawn into: all, or the window of a column drawn again in part.
        const float windowFrom = open.rowsFrom (column);
        const float windowTo = open.rowsTo (column);
        // Samples sit in the middle of equal slices of the column. Four samples in column 7 lie at
        // 7.125, 7.375, 7.625 and 7.875.
        for (int s = 0; s < samples; ++s)
            xs[s] = (float) column + ((float) s + 0.5f) * weight;
        int top = INT_MAX, bottom = -1;

        curves::Hulls hulls;
        // These start values make an untouched sample empty (top > bottom) and let the first piece
        // replace them through plain min and max.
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
                if (! (hulls.top[s] <= hulls.bottom[s]))
                    continue;
                highest = std::min (highest, hulls.top[s]);
                lowest = std::max (lowest, hulls.bottom[s]);
            }
            // Samples covering 3.2 to 5.1 and 2.9 to 4.8 give rows 2 to 5. If no sample covers
            // anything, highest stays above lowest and nothing is blended.
            if (highest <= lowest)
                blendHulls (data, column, hulls, samples, floorToInt (highest), floorToInt (lowest), rowColours);
            continue;
        }

        for (int s = 0; s < samples; ++s)
        {
            spans.clear();
            spansAt (column, xs[s], spans);
            if (spans.empty())
                continue;
            // Overlaps have to be united before they are summed, or shared ink would count twice:
            // 2 to 5 and 4 to 6 cover 4 rows, not 5.
            if (spans.size() > 1)
                curves::mergeSpans (spans);
            for (auto span : spans)
            {
                span.top = std::max (span.top, windowFrom);
                span.bottom = std::min (span.bottom, windowTo);
                if (span.isEmpty())
                    continue;
                curves::addCoverage (span, weight, coverage.data(), height);
                // Tracks the rows added to over all the samples, so that blendColumn both shades
                // and clears them.
                top = std::min (top, (int) std::floor (span.top));
                bottom = std::max (bottom, (int) std::floor (span.bottom));
            }
        }
        if (top <= bottom)
            blendColumn (data, column, top, bottom, rowColours);
    }
}

void CurveImage::stroke (const Curve& curve, float width, Joints joints, juce::Colour colour, int samples)
{
    // Written as a negation so that a NaN width is turned away too.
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
        // A piece wholly outside gives an empty range: from -3.2 to -0.5 the result is 0 and -1,
        // and the loops over it do nothing. Counting and filling must use this same range, or the
        // buckets would not match their sizes.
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
    // Counts were stored one place up, so the running sum turns them into starts. Columns with 2,
    // 0 and 1 pieces hold 0, 2, 0, 1 and become 0, 2, 2, 3: column c's pieces run from
    // bucketStart[c] up to bucketStart[c + 1].
    for (int c = 0; c < columns; ++c)
        bucketStart[(size_t) c + 1] += bucketStart[(size_t) c];
    bucket.resize ((size_t) bucketStart[(size_t) columns]);
    {
        std::vector<int>& fillAt = fillScratch;
        // A copy serves as the write positions, because bucketStart itself is still needed to find
        // the buckets while drawing.
        fillAt.assign (bucketStart.begin(), bucketStart.end() - 1);
        for (int i = 0; i < (int) pieces.size(); ++i)
        {
            const auto [c0, c1] = columnsOf (pieces[(size_t) i]);
            for (int c = c0; c <= c1; ++c)
                bucket[(size_t) fillAt[(size_t) c]++] = i;
        }
    }

    colours.assign ((size_t) image.getHeight(), premultiplied (colour));
    // Opened for reading as well, since ink is blended over what the pixels already hold.
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const auto hullsAt = [this] (int column, const float* xs, int count, curves::Hulls& hulls)
    {
        // A column whose pieces all belong to one stretch that runs left to right is
        // covered in one interval a sample: its ends are the pieces' extremes.
        const int from = bucketStart[(size_t) column], to = bucketStart[(size_t) column + 1];
        if (from < to)
        {
            const int stretch = pieces[(size_t) bucket[(size_t) from]].stretch;
            // Returning false sends the column to the span callback below, which keeps gaps
            // between pieces that one interval would fill with ink.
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
                    if (const auto span = curves::discSpan (piece.centre, piece.radius, xs[s]); ! span.isEmpty())
                    {
                        hulls.top[s] = std::min (hulls.top[s], span.top);
                        hulls.bottom[s] = std::max (hulls.bottom[s], span.bottom);
                    }
                continue;
            }
            curves::widenHulls (piece.polygon, xs, count, hulls.top, hulls.bottom);
        }
        return true;
    };
    rasterise (data, firstColumn, lastColumn, samples, colours, hullsAt, [this] (int column, float x, std::vector<Span>& out)
    {
        for (int i = bucketStart[(size_t) column]; i < bucketStart[(size_t) column + 1]; ++i)
        {
            const auto& piece = pieces[(size_t) bucket[(size_t) i]];
            // A bucket holds what touches the column anywhere, so a piece can still miss this
            // sample: one from 7.6 to 9 is in column 7 but not at x = 7.125.
            if (! (piece.left <= x && x <= piece.right))
                continue;
            const auto span = piece.polygon.count > 0 ? curves::spanOf (piece.polygon, x)
                                                      : curves::discSpan (piece.centre, piece.radius, x);
            if (! span.isEmpty())
                out.push_back (span);
        }
    });
}

// Fills between the curve and the baseline. The curve's x must run from left to right, as its
// first and last points are taken as the ends.
void CurveImage::fill (const Curve& curve, float baseline, const juce::ColourGradient& gradient)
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
        // Only the gradient's y values count. With y1 = 100 and y2 = 300, a row centred on 150
        // lies at 0.25; equal values give 0 instead of a division by zero.
        const double position = y2 != y1 ? juce::jlimit (0.0, 1.0, (double) ((y - y1) / (y2 - y1))) : 0.0;
        colours[(size_t) row] = premultiplied (gradient.getColourAtPosition (position));
    }

    const float left = curve.front().x - origin.x, right = curve.back().x - origin.x;
    // Kept across samples and columns: x only grows through rasterise, so the search moves on from
    // the last segment found and never starts again.
    size_t segment = 0;
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    // Between the curve and the baseline: one interval a sample.
    const auto hullsAt = [&] (int, const float* xs, int count, curves::Hulls& hulls)
    {
        for (int s = 0; s < count; ++s)
        {
            const float x = xs[s];
            if (! (left <= x && x <= right))
                continue;
            while (segment + 2 < curve.size() && curve[segment + 1].x - origin.x < x)
                ++segment;
            const auto a = curve[segment] - origin, b = curve[segment + 1] - origin;
            // A segment with the pen lifted at either end leaves its samples empty, so the fill
            // has a gap there.
            if (curves::liftsPen (a) || curves::liftsPen (b))
                continue;
            // An upright segment has no slope to divide by, so its higher point, the smaller y, is
            // used.
            const float y = b.x != a.x ? a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x) : std::min (a.y, b.y);
            hulls.top[s] = std::min (y, base);
            hulls.bottom[s] = std::max (y, base);
        }
        // Always true, so the span callback passed below is never called and can be empty.
        return true;
    };
    rasterise (data, (int) std::floor (left), (int) std::floor (right), curves::samplesPerPixel, colours, hullsAt,
               [] (int, float, std::vector<Span>&) {});
}
