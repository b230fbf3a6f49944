// Curves drawn straight into device pixels: where a vertical line crosses the pieces of a
// stroke, how much of each row a span covers, and the strokes and fills themselves, row
// by row, beside what the framework's path renderer draws for the same curve.
#include "screens/CurveImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using curves::Point;
using curves::Span;
using Joints = CurveImage::Joints;
constexpr float lift = std::numeric_limits<float>::quiet_NaN();

// Where the line x = `x` crosses a convex polygon.
Span polygonSpan (const Point* corners, int count, float x)
{
    return curves::spanOf (curves::sidesOf (corners, count), x);
}

// The coverage of a pixel of the image's area, 0..1, from its alpha (white ink).
float coverageAt (const CurveImage& plot, int x, int y)
{
    return (float) plot.pixel (x, y).getAlpha() * (1.0f / 255.0f);
}

// The ink of one column, summed over its rows: a stroke's width across it.
float columnInk (const CurveImage& plot, int x)
{
    float sum = 0.0f;
    for (int y = 0; y < plot.getArea().getHeight(); ++y)
        sum += coverageAt (plot, x, y);
    return sum;
}

// The middle of the ink in a column.
float columnCentre (const CurveImage& plot, int x)
{
    float sum = 0.0f, moment = 0.0f;
    for (int y = 0; y < plot.getArea().getHeight(); ++y)
    {
        const float c = coverageAt (plot, x, y);
        sum += c;
        moment += c * ((float) y + 0.5f);
    }
    return sum > 0.0f ? moment / sum : -1.0f;
}

CurveImage plotOf (int w, int h)
{
    CurveImage plot;
    plot.setArea ({ 0, 0, w, h });
    return plot;
}

curves::Curve horizontal (float y, float x0, float x1, float step = 1.9f)
{
    curves::Curve curve;
    for (float x = x0; x <= x1; x += step)
        curve.push_back ({ x, y });
    return curve;
}
} // namespace

TEST (CurveImage, SpansOfPiecesAlongAVerticalLine)
{
    // A rectangle tilted 45 degrees: a diamond of half diagonal 2 around (10, 10).
    const Point diamond[] = { { 8, 10 }, { 10, 8 }, { 12, 10 }, { 10, 12 } };
    const struct { float x, top, bottom; } cases[] = { { 10.0f, 8.0f, 12.0f }, { 9.0f, 9.0f, 11.0f }, { 11.5f, 9.5f, 10.5f } };
    for (const auto& c : cases)
    {
        const auto span = polygonSpan (diamond, 4, c.x);
        EXPECT_NEAR (span.top, c.top, 1e-5f) << c.x;
        EXPECT_NEAR (span.bottom, c.bottom, 1e-5f) << c.x;
    }
    EXPECT_TRUE (polygonSpan (diamond, 4, 12.5f).isEmpty());

    const auto disc = curves::discSpan ({ 5, 5 }, 2.0f, 5.0f + std::sqrt (3.0f));
    EXPECT_NEAR (disc.top, 4.0f, 1e-5f);
    EXPECT_NEAR (disc.bottom, 6.0f, 1e-5f);
    EXPECT_TRUE (curves::discSpan ({ 5, 5 }, 2.0f, 7.5f).isEmpty());

    Point corners[4];
    curves::segmentCorners ({ 0, 10 }, { 10, 10 }, 1.5f, corners);
    const auto across = polygonSpan (corners, 4, 5.0f);
    EXPECT_FLOAT_EQ (across.top, 8.5f);
    EXPECT_FLOAT_EQ (across.bottom, 11.5f);
}

TEST (CurveImage, JointsAsTheFrameworkCutsThem)
{
    Point corners[4];
    // A right-angle turn, right then down: the miter's tip at the outer corner.
    ASSERT_EQ (curves::joinCorners ({ 0, 0 }, { 10, 0 }, { 10, 10 }, 1.0f, true, corners), 4);
    EXPECT_NEAR (corners[2].x, 11.0f, 1e-5f);
    EXPECT_NEAR (corners[2].y, -1.0f, 1e-5f);
    // Bevelled instead of mitered: three corners, no tip.
    EXPECT_EQ (curves::joinCorners ({ 0, 0 }, { 10, 0 }, { 10, 10 }, 1.0f, false, corners), 3);
    // A spike so sharp the tip would pass three widths beyond the side: a bevel.
    EXPECT_EQ (curves::joinCorners ({ 0, 0 }, { 10, 0 }, { 0, 1 }, 1.0f, true, corners), 3);
    // Straight on: nothing.
    EXPECT_EQ (curves::joinCorners ({ 0, 0 }, { 10, 0 }, { 20, 0 }, 1.0f, true, corners), 0);

    // A round joint bulges past its bevel by the half width times 1 - cos (turn / 2).
    EXPECT_NEAR (curves::roundBulge ({ 0, 0 }, { 10, 0 }, { 10, 10 }, 2.0f), 2.0f * (1.0f - std::sqrt (0.5f)), 1e-5f);
    EXPECT_LT (curves::roundBulge ({ 0, 0 }, { 10, 0 }, { 20, 0.5f }, 4.0f), 0.01f);
}

TEST (CurveImage, CoverageOfRows)
{
    const struct { Span span; float expected[6]; } cases[] = {
        { { 2.5f, 4.25f }, { 0, 0, 0.5f, 1, 0.25f, 0 } },
        { { 1.2f, 1.7f }, { 0, 0.5f, 0, 0, 0, 0 } },
        { { -3.0f, 0.5f }, { 0.5f, 0, 0, 0, 0, 0 } },   // above the first row
        { { 5.5f, 9.0f }, { 0, 0, 0, 0, 0, 0.5f } },    // below the last
        { { 3.0f, 3.0f }, { 0, 0, 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        float rows[6] {};
        curves::addCoverage (c.span, 1.0f, rows, 6);
        for (int r = 0; r < 6; ++r)
            EXPECT_NEAR (rows[r], c.expected[r], 1e-6f) << c.span.top << ".." << c.span.bottom << " row " << r;
    }
}

// A level stroke covers its width in every column, centred on its line, whatever the
// width and wherever the line falls between rows.
TEST (CurveImage, LevelStrokeRowByRow)
{
    const struct { float y, width; float rows[5]; } cases[] = {
        // rows 8 .. 12
        { 10.5f, 1.0f, { 0, 0, 1, 0, 0 } },
        { 10.5f, 2.0f, { 0, 0.5f, 1, 0.5f, 0 } },
        { 10.0f, 1.4f, { 0, 0.7f, 0.7f, 0, 0 } },
        { 10.25f, 2.2f, { 0, 0.85f, 1, 0.35f, 0 } },
    };
    for (const auto& c : cases)
        for (const auto joints : { Joints::round, Joints::mitered })
        {
            auto plot = plotOf (60, 24);
            plot.stroke (horizontal (c.y, 5.0f, 55.0f), c.width, joints, juce::Colours::white);
            for (const int x : { 12, 30, 47 })
                for (int r = 0; r < 5; ++r)
                    EXPECT_NEAR (coverageAt (plot, x, 8 + r), c.rows[r], 1.5f / 255.0f)
                        << c.y << " " << c.width << " x " << x << " row " << 8 + r;
        }
}

// Slopes and turns: each column holds as much ink as the framework's stroke of the
// same curve, with its middle in the same place and no pixel far from the framework's.
TEST (CurveImage, StrokesAsTheFrameworkDrawsThem)
{
    curves::Curve wave;
    for (int i = 0; i <= 60; ++i)
    {
        const float x = 4.0f + (float) i * 1.9f;
        wave.push_back ({ x, 24.0f + 12.0f * std::sin (0.12f * (float) i) + (i % 9 == 4 ? 6.0f : 0.0f) });
    }
    for (const auto joints : { Joints::round, Joints::mitered })
        for (const float width : { 1.4f, 4.0f, 7.7f })
        {
            SCOPED_TRACE (juce::String (joints == Joints::round ? "round " : "mitered ") + juce::String (width));
            auto plot = plotOf (130, 48);
            plot.stroke (wave, width, joints, juce::Colours::white);

            juce::Image reference (juce::Image::ARGB, 130, 48, true);
            {
                juce::Graphics g (reference);
                g.setColour (juce::Colours::white);
                g.strokePath (curves::pathOf (wave),
                              joints == Joints::round
                                  ? juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
                                  : juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            }
            // Away from the ends: where a stroke wider than its last segments is long ends,
            // the framework's outline folds over itself and fills by its winding.
            float worst = 0.0f;
            for (int x = (int) (wave.front().x + width); x < (int) (wave.back().x - width); ++x)
            {
                float ink = 0.0f, inkThere = 0.0f;
                for (int y = 0; y < 48; ++y)
                {
                    const float here = coverageAt (plot, x, y), there = reference.getPixelAt (x, y).getFloatAlpha();
                    ink += here;
                    inkThere += there;
                    worst = std::max (worst, std::abs (here - there));
                }
                EXPECT_NEAR (ink, inkThere, 0.06f * inkThere + 0.1f) << "column " << x;
            }
            // Only the smoothing of an edge differs: a share of a pixel, never a pixel.
            EXPECT_LT (worst, 0.35f);
        }
}

// Where the pen lifts, nothing is drawn but the ends: round ends reach half the width
// past the last point, flat ends stop at it.
TEST (CurveImage, PenLiftsAndEnds)
{
    auto curve = horizontal (12.0f, 4.0f, 30.0f, 2.0f);  // up to x 30
    curve.push_back ({ 31.0f, lift });
    const auto after = horizontal (12.0f, 50.0f, 70.0f, 2.0f);
    curve.insert (curve.end(), after.begin(), after.end());

    auto round = plotOf (80, 24);
    round.stroke (curve, 6.0f, Joints::round, juce::Colours::white);
    auto flat = plotOf (80, 24);
    flat.stroke (curve, 6.0f, Joints::mitered, juce::Colours::white);

    EXPECT_FLOAT_EQ (columnInk (round, 40), 0.0f);
    EXPECT_FLOAT_EQ (columnInk (flat, 40), 0.0f);
    EXPECT_NEAR (columnInk (flat, 29), 6.0f, 0.01f);
    EXPECT_FLOAT_EQ (columnInk (flat, 30), 0.0f);   // the flat end at x 30
    EXPECT_GT (columnInk (round, 31), 3.0f);        // the round end reaches to 33
    EXPECT_FLOAT_EQ (columnInk (round, 33), 0.0f);
    EXPECT_GT (columnInk (round, 47), 0.5f);        // and from 47 before the next stretch
    EXPECT_FLOAT_EQ (columnInk (flat, 49), 0.0f);
    // A single point between two lifts leaves no ink, as with the framework.
    auto dot = plotOf (20, 20);
    dot.stroke ({ { 5, 5 }, { 6, lift }, { 10, 10 }, { 11, lift } }, 4.0f, Joints::round, juce::Colours::white);
    EXPECT_FLOAT_EQ (columnInk (dot, 10), 0.0f);
}

// A column that a curve crosses more than once (two stretches of the pen whose ends share
// columns, a stretch that turns back) keeps the rows between the crossings bare: only a
// stretch running left to right covers one interval of each column.
TEST (CurveImage, CrossingsOfOneColumnStayApart)
{
    struct Case
    {
        const char* name;
        curves::Curve curve;
        int column, inkAbove, bare, inkBelow; // rows of the column
    };
    const Case cases[] = {
        { "stretches overlapping", { { 4, 10 }, { 30, 10 }, { 31, lift }, { 26, 30 }, { 60, 30 } }, 28, 10, 20, 30 },
        { "turning back", { { 4, 10 }, { 40, 10 }, { 12, 30 }, { 60, 30 } }, 20, 10, 16, 24 },
        { "turning back", { { 4, 10 }, { 40, 10 }, { 12, 30 }, { 60, 30 } }, 20, 24, 27, 30 },
    };
    for (const auto& c : cases)
        for (const auto joints : { Joints::round, Joints::mitered })
        {
            SCOPED_TRACE (juce::String (c.name) + (joints == Joints::round ? ", round" : ", mitered"));
            auto plot = plotOf (64, 40);
            plot.stroke (c.curve, 3.0f, joints, juce::Colours::white);
            EXPECT_GT (coverageAt (plot, c.column, c.inkAbove), 0.9f);
            EXPECT_FLOAT_EQ (coverageAt (plot, c.column, c.bare), 0.0f);
            EXPECT_GT (coverageAt (plot, c.column, c.inkBelow), 0.9f);
        }
}

// Curves reaching past the image are cut at its edges; the image sits anywhere on the
// device, and a stroke at twice the scale is twice as wide, around the same line.
TEST (CurveImage, EdgesOfTheImageAndScale)
{
    CurveImage plot;
    plot.setArea ({ 100, 50, 40, 20 });
    plot.stroke ({ { 60, 40 }, { 120, 60.5f }, { 200, 60.5f } }, 3.0f, Joints::mitered, juce::Colours::white);
    EXPECT_NEAR (columnInk (plot, 35), 3.0f, 0.01f); // device x 135
    EXPECT_NEAR (columnCentre (plot, 35), 10.5f, 0.01f);
    EXPECT_GT (columnInk (plot, 0), 0.0f);

    for (const float scale : { 1.0f, 2.0f })
    {
        auto scaled = plotOf (200, 60);
        curves::Curve curve;
        for (const auto p : horizontal (12.3f, 5.0f, 90.0f))
            curve.push_back (p * scale);
        scaled.stroke (curve, 2.2f * scale, Joints::round, juce::Colours::white);
        EXPECT_NEAR (columnInk (scaled, (int) (50 * scale)), 2.2f * scale, 0.01f) << scale;
        EXPECT_NEAR (columnCentre (scaled, (int) (50 * scale)), 12.3f * scale, 0.03f) << scale;
    }

    // Clearing takes all the ink away.
    plot.clear();
    EXPECT_FLOAT_EQ (columnInk (plot, 35), 0.0f);
}

// The area between a curve and its baseline: from the curve's row to the baseline, only
// over the curve's x range, in the colour of each row's middle.
TEST (CurveImage, FillDownToTheBaseline)
{
    auto plot = plotOf (80, 60);
    const curves::Curve curve { { 10.0f, 20.5f }, { 40.0f, 20.5f }, { 70.0f, 50.5f } };
    const juce::ColourGradient gradient (juce::Colours::white, 0.0f, 0.0f, juce::Colours::white.withAlpha (0.0f), 0.0f, 60.0f, false);
    plot.fill (curve, 55.0f, gradient);

    EXPECT_FLOAT_EQ (coverageAt (plot, 25, 19), 0.0f);
    EXPECT_NEAR (plot.pixel (25, 20).getAlpha(), 0.5f * (1.0f - 20.5f / 60.0f) * 255.0f, 2.0f); // the top edge
    EXPECT_NEAR (plot.pixel (25, 30).getAlpha(), (1.0f - 30.5f / 60.0f) * 255.0f, 1.5f);
    EXPECT_FLOAT_EQ (coverageAt (plot, 25, 55), 0.0f); // the baseline is the bottom
    EXPECT_FLOAT_EQ (coverageAt (plot, 5, 40), 0.0f);  // left of the curve
    EXPECT_FLOAT_EQ (coverageAt (plot, 75, 54), 0.0f); // right of it
    // On the slope the top follows the curve: at x 55.5 it lies at 36 (the colour's
    // alpha taken out, the rows covered add up to the height).
    float rowsCovered = 0.0f;
    for (int y = 0; y < 60; ++y)
        rowsCovered += coverageAt (plot, 55, y) / (1.0f - ((float) y + 0.5f) / 60.0f);
    EXPECT_NEAR (rowsCovered, 55.0f - 36.0f, 0.1f);

    // Above the baseline too: a curve below it fills up to it.
    auto up = plotOf (40, 40);
    up.fill ({ { 0.0f, 30.0f }, { 40.0f, 30.0f } }, 10.0f, juce::ColourGradient (juce::Colours::white, 0, 0, juce::Colours::white, 0, 40, false));
    EXPECT_NEAR (columnInk (up, 20), 20.0f, 0.01f);
    EXPECT_FLOAT_EQ (coverageAt (up, 20, 9), 0.0f);
}

// A curve that moves left by whole pixels, and up or down by whole rows: the image moved,
// with only its ends drawn again, holds the pixels of the moved curve drawn whole, and
// the rows it reports changed hold every pixel that changed.
TEST (CurveImage, ScrollingThenRedrawingTheEndsGivesTheWholeDrawing)
{
    // Sixty frames from `first` on, 1.9 pixels apart, with pen lifts.
    const auto curveFrom = [] (int first, float carry, float down)
    {
        curves::Curve curve;
        for (int i = first; i < first + 60; ++i)
            curve.push_back ({ 2.0f + 1.9f * (float) (i - first) + carry,
                               i % 17 == 9 ? lift : 20.0f + down + 9.0f * std::sin (0.3f * (float) i) });
        return curve;
    };
    const auto strokes = [] (CurveImage& plot, const curves::Curve& curve)
    {
        for (const float width : { 4.0f, 1.4f })
            plot.stroke (curve, width, Joints::mitered, juce::Colours::white.withAlpha (0.5f));
    };
    for (const int down : { 0, 3, -4 })
    {
        SCOPED_TRACE (down);
        // Five new frames span 9.5 pixels: moved by 9, half a pixel carried.
        auto moved = plotOf (130, 40);
        strokes (moved, curveFrom (0, 0.0f, 0.0f));
        std::vector<juce::uint32> before;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 130; ++x)
                before.push_back (moved.pixel (x, y).getNativeARGB());
        moved.forgetChanges();
        const auto after = curveFrom (5, 0.5f, (float) down);
        {
            auto redraw = moved.scroll (9, down);
            redraw.openColumns ((int) after[54].x - 12, 129);
            redraw.openColumns (0, (int) after.front().x + 12);
            strokes (moved, after);
        }

        auto whole = plotOf (130, 40);
        strokes (whole, after);

        int ink = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 130; ++x)
            {
                const auto a = juce::Colour (moved.pixel (x, y)), b = juce::Colour (whole.pixel (x, y));
                ink += b.getAlpha() > 0 ? 1 : 0;
                ASSERT_NEAR (a.getAlpha(), b.getAlpha(), 1) << x << ", " << y;
                if (moved.pixel (x, y).getNativeARGB() != before[(size_t) (y * 130 + x)])
                {
                    ASSERT_TRUE (moved.changes().top (x) <= y && y <= moved.changes().bottom (x)) << x << ", " << y << " changed unreported";
                }
            }
        EXPECT_GT (ink, 500);
    }
}

// A curve that moves in every column (a spectrum from one tick to the next): each column
// drawn again only in the rows both strokes reach, with the area under the curve kept
// where it was, holds the pixels of the new curve drawn whole, sharp turns included.
TEST (CurveImage, RedrawingTheRowsBothStrokesReachGivesTheWholeDrawing)
{
    const auto curveOf = [] (float phase, float lift)
    {
        curves::Curve curve;
        for (int i = 0; i <= 40; ++i)
            curve.push_back ({ 3.0f * (float) i + 2.0f, 30.0f - lift + 8.0f * std::sin (0.4f * (float) i + phase)
                                                            + (i % 13 == 6 ? 22.0f : 0.0f) });
        return curve;
    };
    const juce::ColourGradient gradient (juce::Colours::orange.withAlpha (0.4f), 0, 10, juce::Colours::orange.withAlpha (0.05f), 0, 70, false);
    const auto draw = [&] (CurveImage& plot, const curves::Curve& curve)
    {
        plot.fill (curve, 70.0f, gradient);
        plot.stroke (curve, 3.0f, Joints::mitered, juce::Colours::white.withAlpha (0.25f));
        plot.stroke (curve, 1.1f, Joints::mitered, juce::Colours::white);
    };
    const auto before = curveOf (0.0f, 0.0f), after = curveOf (0.7f, 6.0f);
    auto moved = plotOf (130, 80);
    {
        const auto redraw = moved.redrawMoved (before, 3.0f);
        draw (moved, before);
    }
    {
        const auto redraw = moved.redrawMoved (after, 3.0f);
        draw (moved, after);
    }

    auto whole = plotOf (130, 80);
    draw (whole, after);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 130; ++x)
            ASSERT_NEAR (moved.pixel (x, y).getAlpha(), whole.pixel (x, y).getAlpha(), 1) << x << ", " << y;
}

// A redraw keeps strokes to what it opened only while it lasts: after it, a stroke draws
// in all of the image again.
TEST (CurveImage, ARedrawEndsWithItsScope)
{
    auto plot = plotOf (60, 20);
    {
        auto redraw = plot.scroll (0, 0);
        redraw.openColumns (10, 12);
        plot.stroke (horizontal (10.5f, 2.0f, 58.0f), 2.0f, Joints::mitered, juce::Colours::white);
        EXPECT_NEAR (columnInk (plot, 11), 2.0f, 0.01f);
        EXPECT_FLOAT_EQ (columnInk (plot, 30), 0.0f);
    }
    plot.stroke (horizontal (4.5f, 2.0f, 58.0f), 2.0f, Joints::mitered, juce::Colours::white);
    EXPECT_NEAR (columnInk (plot, 30), 2.0f, 0.01f);
}
