// A screen's kept picture: its layers put together in their order where they changed,
// with the curves' images read through their ring of columns.
#include "screens/FunctionPlot.h"
#include "screens/ScreenFrame.h"

#include <gtest/gtest.h>

namespace
{
constexpr int width = 120, height = 60;

void drawLayers (ScreenFrame& frame)
{
    frame.renderUnder ([] (juce::Graphics& g) { g.fillAll (juce::Colour (0xff203050)); });
    frame.renderOver ([] (juce::Graphics& g) {
        g.setColour (juce::Colour (0x40000000));
        for (int y = 0; y < height; y += 3)
            g.fillRect (0, y, width, 1);
    });
}

functionplot::Curve wave (int first)
{
    functionplot::Curve curve;
    for (int i = first; i < first + 70; ++i)
        curve.push_back ({ 2.0f * (float) (i - first), 30.0f + 12.0f * std::sin (0.2f * (float) i) });
    return curve;
}
} // namespace

// The bottom layer, the lines, the curves and the top layer, in that order; and a curve
// moved in its ring shows as the same curve drawn whole.
TEST (ScreenFrame, ComposesItsLayersInOrderAndReadsTheRing)
{
    FunctionPlot plot, fresh;
    ScreenFrame frame (0.0f), wholeFrame (0.0f);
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
    plot.stroke (wave (0), 3.0f, FunctionPlot::Joints::round, juce::Colours::orange);
    frame.takeLayerChanges();
    frame.compose();

    // Moved 5 frames (10 pixels) left: the ring turns, the new end is drawn.
    plot.forgetChanges();
    plot.scroll (10);
    plot.redrawColumns (95, INT_MAX);
    plot.redrawColumns (INT_MIN, 4); // the old curve went on left of the new one's first point
    plot.stroke (wave (5), 3.0f, FunctionPlot::Joints::round, juce::Colours::orange);
    plot.allColumns();
    const auto repaint = frame.takeLayerChanges();
    EXPECT_FALSE (repaint.isEmpty());
    frame.compose();

    fresh.setArea ({ 0, 0, width, height });
    fresh.stroke (wave (5), 3.0f, FunctionPlot::Joints::round, juce::Colours::orange);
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
