// Where the SCOPE screen's curves land on its pixels, at scale 1 and 2, after the strip
// charts have scrolled for a while: the lead's centre row, width and glow, and the
// timing curve's row at a few places across the screen.
#include "plugin_support/Pictures.h"
#include "screens/PitchView.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using testplugin::near;

constexpr int width = 1302;
constexpr int height = 236;

float timingAt (int frame)
{
    return 25.0f * std::sin (0.08f * (float) frame);
}

void sing (virelune::Doubler& engine, int first, int count)
{
    for (int n = first; n < first + count; ++n)
    {
        auto& frame = engine.monitor[n & (virelune::Doubler::monitorSize - 1)];
        frame.leadHz.store (220.0f);
        frame.doubleHz[0].store (222.0f);
        frame.pitchCents[0].store (15.0f);
        frame.timingMs[0].store (timingAt (n));
    }
    engine.monitorCount.publish (first + count);
}

} // namespace

TEST (PitchViewCurves, CurvesLandWhereTheirFramesSay)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        VireluneProcessor processor;
        PitchView view (processor);
        view.setSize (width, height);
        int frames = 0;
        sing (processor.doubler, frames, 700);
        frames += 700;
        view.timerCallback();
        testplugin::paintPicture (view, "scope-curves-scrolled", scale);
        // Ticks of six or seven frames, each painted: the strip charts move.
        for (int tick = 0; tick < 12; ++tick)
        {
            const int count = tick % 4 == 0 ? 7 : 6;
            sing (processor.doubler, frames, count);
            frames += count;
            view.timerCallback();
            testplugin::paintPicture (view, "scope-curves-scrolled", scale);
        }
        const auto picture = testplugin::paintPicture (view, "scope-curves-scrolled", scale);

        const auto layout = PitchView::layoutFor ((float) width, (float) height);
        const int shown = PitchView::visibleFrames (48000.0, 256);
        const float leadY = PitchView::pitchY (PitchView::midiOf (220.0f), view.history().medianMidi, layout.pitch);
        for (const float x : { 150.0f, 640.0f, 1210.0f })
        {
            SCOPED_TRACE (x);
            // The lead: cream around its row, 2.2 units wide, its glow beyond.
            const auto [centre, rows] = picture.rowsInColumn (x, layout.pitch.getY(), layout.pitch.getBottom(), [] (juce::Colour p) { return near (p, Theme::texte, 40); });
            EXPECT_NEAR (centre, leadY, 0.5f);
            EXPECT_GE ((float) rows, scale);
            EXPECT_LE ((float) rows, 3.0f * scale);
            const auto brightness = [&] (float dy) { return picture.at (x, leadY + dy).getBrightness(); };
            EXPECT_GT (brightness (3.0f), brightness (6.0f) + 0.02f);
            EXPECT_GT (brightness (-3.0f), brightness (-6.0f) + 0.02f);

            // The timing curve: the frame at x, up from the middle by its value of 40 ms.
            const float n = (layout.right - x) * (float) shown / layout.plotWidth;
            const float value = timingAt (frames - 1 - (int) std::round (n));
            const float expected = layout.timing.getCentreY() - value / 40.0f * layout.timing.getHeight() / 2.0f;
            // Brass where the line covers most of a pixel: far redder than the blue-black glass.
            const auto timing = picture.rowsInColumn (x, layout.timing.getY(), layout.timing.getBottom(), [] (juce::Colour p) { return p.getRed() > p.getBlue() + 70; });
            EXPECT_NEAR (timing.first, expected, 1.0f);
            EXPECT_GT (timing.second, 0);

            // The pitch deviation: a steady 15 cents of 40.
            const auto deviation = picture.rowsInColumn (x, layout.deviation.getY(), layout.deviation.getBottom(), [] (juce::Colour p) { return p.getRed() > p.getBlue() + 70; });
            EXPECT_NEAR (deviation.first, layout.deviation.getCentreY() - 15.0f / 40.0f * layout.deviation.getHeight() / 2.0f, 1.0f);
            EXPECT_GT (deviation.second, 0);
        }
    }
}
