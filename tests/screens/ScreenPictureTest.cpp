// A screen's kept picture: its layers put together in their order where they changed,
// with the curves' images read through their ring of columns.
#include "plugin_support/Pictures.h"
#include "screens/CurveImage.h"
#include "screens/ScreenPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr int width = 120, height = 60;

void drawLayers (ScreenPicture& frame)
{
    frame.renderUnder ([] (juce::Graphics& g) { g.fillAll (juce::Colour (0xff203050)); });
    frame.renderOver ([] (juce::Graphics& g) {
        g.setColour (juce::Colour (0x40000000));
        for (int y = 0; y < height; y += 3)
            g.fillRect (0, y, width, 1);
    });
}

curves::Curve wave (int first)
{
    curves::Curve curve;
    for (int i = first; i < first + 70; ++i)
        curve.push_back ({ 2.0f * (float) (i - first), 30.0f + 12.0f * std::sin (0.2f * (float) i) });
    return curve;
}
} // namespace

// The bottom layer, the lines, the curves and the top layer, in that order; and a curve
// moved in its ring shows as the same curve drawn whole.
TEST (ScreenPicture, ComposesItsLayersInOrderAndReadsTheRing)
{
    CurveImage plot, fresh;
    ScreenPicture frame (0.0f), wholeFrame (0.0f);
    frame.addLayer (plot);
    wholeFrame.addLayer (fresh);
    for (auto* f : { &frame, &wholeFrame })
    {
        ASSERT_TRUE (f->place ({}, width, height));
        drawLayers (*f);
    }
    std::vector<juce::PixelARGB> lines ((size_t) height, juce::PixelARGB (0, 0, 0, 0));
    lines[21] = juce::Colour (0x80a0a0ff).getPixelARGB(); // on a scanline's row
    for (auto* f : { &frame, &wholeFrame })
        f->setLines (10, 109, lines);

    plot.setArea ({ 0, 0, width, height });
    plot.stroke (wave (0), 3.0f, CurveImage::Joints::round, juce::Colours::orange);
    frame.takeLayerChanges();
    frame.compose();

    // Moved 5 frames (10 pixels) left: the ring turns, the new end is drawn.
    plot.forgetChanges();
    {
        auto redraw = plot.scroll (10, 0);
        redraw.openColumns (95, width - 1);
        redraw.openColumns (0, 4); // the old curve went on left of the new one's first point
        plot.stroke (wave (5), 3.0f, CurveImage::Joints::round, juce::Colours::orange);
    }
    const auto repaint = frame.takeLayerChanges();
    EXPECT_FALSE (repaint.isEmpty());
    frame.compose();

    fresh.setArea ({ 0, 0, width, height });
    fresh.stroke (wave (5), 3.0f, CurveImage::Joints::round, juce::Colours::orange);
    wholeFrame.takeLayerChanges();
    wholeFrame.compose();

    const juce::Image::BitmapData a (frame.getPicture(), juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (wholeFrame.getPicture(), juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ (a.getPixelColour (x, y), b.getPixelColour (x, y)) << x << ", " << y;

    // The order, where no curve passes: the line over the bottom layer, the scanline over both.
    auto expected = juce::Colour (0xff203050).getPixelARGB();
    expected.blend (lines[21]);
    expected.blend (juce::Colour (0x40000000).getPixelARGB());
    int checked = 0;
    for (int column = 10; column < 110; ++column)
        if (fresh.pixel (column, 21).getAlpha() == 0)
        {
            EXPECT_EQ (a.getPixelColour (column, 21).getARGB(), juce::Colour (expected).getARGB()) << column;
            ++checked;
        }
    EXPECT_GT (checked, 10);
}

// A tick that changes a curve in every column (steep turns, a flat stretch, columns left
// alone) repaints every changed pixel, in rectangles that each hold at most the pixels
// allowed that did not change: joined columns are counted together, not one join at a
// time.
TEST (ScreenPicture, RepaintsCoverEveryChangeAndWasteAtMostWhatIsAllowed)
{
    constexpr int w = 400, h = 100;
    const auto curve = [] (float phase)
    {
        curves::Curve c;
        for (int i = 0; i <= 120; ++i)
        {
            const float x = 4.0f + 3.0f * (float) i;
            const float y = x > 150.0f && x < 220.0f ? 50.0f : 50.0f + 40.0f * std::sin (0.09f * (float) i + phase);
            c.push_back ({ x, i == 80 ? std::numeric_limits<float>::quiet_NaN() : y });
        }
        return c;
    };
    for (const int wasted : { 0, 300, 2048, 100000 })
    {
        SCOPED_TRACE (wasted);
        CurveImage plot;
        ScreenPicture frame (0.0f);
        frame.addLayer (plot);
        ASSERT_TRUE (frame.place ({}, w, h));
        plot.setArea ({ 0, 0, w, h });
        plot.stroke (curve (0.0f), 2.0f, CurveImage::Joints::mitered, juce::Colours::white);
        frame.takeLayerChanges();

        plot.clear();
        plot.stroke (curve (0.5f), 2.0f, CurveImage::Joints::mitered, juce::Colours::white);
        std::vector<int> top (w), bottom (w);
        long changed = 0;
        for (int c = 0; c < w; ++c)
        {
            top[(size_t) c] = plot.changes().top (c);
            bottom[(size_t) c] = plot.changes().bottom (c);
            changed += std::max (0, bottom[(size_t) c] - top[(size_t) c] + 1);
        }
        ASSERT_GT (changed, 1000);
        const auto repaints = frame.takeLayerChanges (16, wasted);

        long covered = 0;
        for (const auto& r : repaints)
        {
            long inside = 0;
            for (int c = r.getX(); c < r.getRight(); ++c)
            {
                const int from = std::max (top[(size_t) c], r.getY()), to = std::min (bottom[(size_t) c], r.getBottom() - 1);
                inside += std::max (0, to - from + 1);
            }
            EXPECT_LE ((long) r.getWidth() * r.getHeight() - inside, wasted) << r.toString();
            covered += inside;
        }
        // Rectangles of one layer never overlap: every changed pixel is in exactly one.
        EXPECT_EQ (covered, changed);
        if (wasted == 0)
        {
            EXPECT_GT (repaints.getNumRectangles(), 20);
        }
        if (wasted == 100000)
        {
            EXPECT_EQ (repaints.getNumRectangles(), 1);
        }
    }
}

namespace
{
// A screen that keeps its picture: a bottom layer, scanlines over it, one curve between.
struct KeptScreen : juce::Component
{
    explicit KeptScreen (int phase) : shown (phase) { frame.addLayer (plot); }

    void paint (juce::Graphics& g) override
    {
        frame.paintScreen (
            g, *this, false, [this] { build(); }, [this] (juce::Graphics& live) { drawLayers (live); },
            [this] (juce::Graphics& band) { drawLayers (band); });
    }

    static void drawLayers (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (0xff203050));
        g.setColour (juce::Colour (0x40000000));
        for (int y = 0; y < 100; y += 3)
            g.fillRect (0, y, 200, 1);
    }

    // The curve in device pixels, from a point of the wave on.
    curves::Curve curve (int first) const
    {
        curves::Curve c;
        const auto area = plot.getArea().toFloat();
        for (int i = 0; 3.0f * (float) i < area.getWidth(); ++i)
            c.push_back ({ area.getX() + 3.0f * (float) i,
                           area.getCentreY() + 0.4f * area.getHeight() * std::sin (0.11f * (float) (first + i)) });
        return c;
    }

    void build()
    {
        frame.renderUnder ([] (juce::Graphics& g) { g.fillAll (juce::Colour (0xff203050)); });
        frame.renderOver ([] (juce::Graphics& g) {
            g.setColour (juce::Colour (0x40000000));
            for (int y = 0; y < 100; y += 3)
                g.fillRect (0, y, 200, 1);
        });
        plot.setArea (frame.toDevice (getLocalBounds().toFloat().reduced (12.0f)));
        plot.stroke (curve (shown), 2.5f, CurveImage::Joints::mitered, juce::Colours::orange);
        frame.takeLayerChanges();
    }

    // The curve moved on by `frames`: the ring turns, the new end and the old start drawn.
    juce::RectangleList<int> move (int frames)
    {
        shown += frames;
        {
            auto redraw = plot.scroll (3 * frames, 0);
            redraw.openColumns (plot.getArea().getWidth() - 3 * frames - 8, plot.getArea().getWidth() - 1);
            redraw.openColumns (0, 6);
            plot.stroke (curve (shown), 2.5f, CurveImage::Joints::mitered, juce::Colours::orange);
        }
        return frame.takeLayerChanges();
    }

    int shown;
    ScreenPicture frame { 0.0f };
    CurveImage plot;
};

void paintInto (juce::Image& image, KeptScreen& screen, float scale, const juce::RectangleList<int>& clip)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.reduceClipRegion (clip);
    // As a window does before it paints: what it repaints is cleared.
    g.fillAll (juce::Colours::magenta);
    screen.paintEntireComponent (g, false);
}
} // namespace

// A tick's paint copies the picture in the pieces it asked to repaint; whatever else the
// window repaints with it (uncovered, or repainted from elsewhere) is copied too, down to
// a single unit, at scales whose units fall between device pixels.
TEST (ScreenPicture, APaintCopiesTheRepaintsAskedForAndWhateverElseTheClipHolds)
{
    for (const float scale : { 1.0f, 1.15f, 1.5f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const int w = juce::roundToInt (200.0f * scale), h = juce::roundToInt (100.0f * scale);
        KeptScreen screen (0), fresh (5);
        screen.setSize (200, 100);
        fresh.setSize (200, 100);
        juce::Image painted (juce::Image::ARGB, w, h, true), expected (juce::Image::ARGB, w, h, true);
        paintInto (painted, screen, scale, juce::RectangleList<int> (screen.getLocalBounds()));
        ASSERT_TRUE (screen.frame.isPlaced());

        auto clip = screen.move (5);
        ASSERT_FALSE (clip.isEmpty());
        clip.add (juce::Rectangle<int> (30, 46, 140, 6));  // across the curve's pieces
        clip.add (juce::Rectangle<int> (5, 5, 190, 4));    // above the curve's area, none of its pieces
        clip.add (juce::Rectangle<int> (150, 90, 1, 1));   // a unit below it
        clip.add (juce::Rectangle<int> (0, 0, 200, 2));    // the outline's band
        paintInto (painted, screen, scale, clip);
        paintInto (expected, fresh, scale, juce::RectangleList<int> (fresh.getLocalBounds()));

        const auto difference = testplugin::differenceOf (painted, expected, [] (int, int) { return true; });
        EXPECT_EQ (difference.most, 0) << "at " << difference.where.toString();
    }
}
