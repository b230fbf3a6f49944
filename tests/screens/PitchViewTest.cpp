// The SCOPE screen: its axes, how it copies the engine's monitor frames, its curves
// and its legend.
#include "ui/Theme.h"
#include "plugin_support/ParameterAccess.h"
#include "plugin_support/PlayingVoice.h"
#include "plugin_support/Pictures.h"
#include "processor/ParameterIds.h"
#include "screens/PitchView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
namespace ids = virelune::ids;
using testplugin::near;

// The size the window gives every screen.
constexpr int width = 1302;
constexpr int height = 236;

// How many separate strokes a path holds.
int subPaths (const juce::Path& path)
{
    int count = 0;
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
            ++count;
    return count;
}

// Writes monitor frames as the engine does, each filled by `fill` from its frame number.
template <typename Fill>
void writeFrames (virelune::Doubler& engine, int first, int count, Fill fill)
{
    for (int n = first; n < first + count; ++n)
        fill (engine.monitor[n & (virelune::Doubler::monitorSize - 1)], n);
    engine.monitorCount.publish (first + count);
}

TEST (PitchView, FourSecondsOfFrames)
{
    EXPECT_EQ (PitchView::visibleFrames (48000.0, 256), 750);
    EXPECT_EQ (PitchView::visibleFrames (44100.0, 256), 689);
    EXPECT_EQ (PitchView::visibleFrames (96000.0, 256), 1023); // a ring's worth at most
    EXPECT_EQ (PitchView::visibleFrames (48000.0, 0), 0);
}

TEST (PitchView, PitchAxisAroundTheMedian)
{
    const auto layout = PitchView::layoutFor ((float) width, (float) height);
    EXPECT_NEAR (PitchView::pitchY (60.0f, 60.0f, layout.pitch), 69.6f, 1e-3f);
    EXPECT_NEAR (PitchView::pitchY (69.0f, 60.0f, layout.pitch), 26.95f, 0.005f);
    // 26 semitones fill the panel.
    EXPECT_NEAR (PitchView::pitchY (47.0f, 60.0f, layout.pitch), layout.pitch.getBottom(), 1e-3f);
    EXPECT_NEAR (PitchView::pitchY (73.0f, 60.0f, layout.pitch), layout.pitch.getY(), 1e-3f);

    EXPECT_FLOAT_EQ (PitchView::midiOf (440.0f), 69.0f);
    EXPECT_EQ (PitchView::noteLabel (60), "C4");
    EXPECT_EQ (PitchView::noteLabel (72), "C5");
    EXPECT_EQ (PitchView::noteLabel (64), "E4");
    EXPECT_EQ (PitchView::noteLabel (0), "C-1");
}

TEST (PitchView, PanelsShareTheHeight)
{
    const auto layout = PitchView::layoutFor ((float) width, (float) height);
    EXPECT_FLOAT_EQ (layout.plotWidth, 1244.0f);
    EXPECT_FLOAT_EQ (layout.right, 1290.0f);
    EXPECT_FLOAT_EQ (layout.deviation.getHeight(), layout.timing.getHeight());
    EXPECT_FLOAT_EQ (layout.timing.getY() - layout.deviation.getBottom(), 6.0f);
    EXPECT_FLOAT_EQ (layout.timing.getBottom(), (float) height - 8.0f);

    // Down to nothing, no panel turns upside down or leaves the screen.
    for (int h = 0; h <= 60; ++h)
    {
        SCOPED_TRACE (h);
        const auto small = PitchView::layoutFor ((float) width, (float) h);
        for (const auto& panel : { small.pitch, small.deviation, small.timing })
        {
            EXPECT_GE (panel.getHeight(), 0.0f);
            EXPECT_LE (panel.getBottom(), std::max (8.0f, (float) h - 8.0f) + 1e-4f);
        }
    }
}

TEST (PitchView, StripRangeFollowsTheDepth)
{
    const std::pair<float, float> cases[] = { { 20.0f, 40.0f }, { 21.6f, 80.0f }, { 30.0f, 80.0f },
                                              { 46.2f, 150.0f }, { 0.0f, 40.0f }, { 100.0f, 150.0f } };
    for (const auto& [raw, range] : cases)
        EXPECT_FLOAT_EQ (PitchView::stripRange (raw), range) << raw;
}

TEST (PitchView, CopiesNewFramesAndBoundsAStarvedGap)
{
    VireluneProcessor processor;
    auto& engine = processor.doubler;
    // Frames from before the screen opened are never shown.
    writeFrames (engine, 0, 100, [] (auto& frame, int) { frame.leadHz.store (100.0f); });
    PitchView view (processor);
    EXPECT_EQ (view.history().monitorCount, 100);

    writeFrames (engine, 100, 10, [] (auto& frame, int n) { frame.leadHz.store ((float) n); frame.timingMs[1].store (-(float) n); });
    view.timerCallback();
    EXPECT_EQ (view.history().writeIndex, 10);
    EXPECT_FLOAT_EQ (view.history().lead[0], 100.0f);
    EXPECT_FLOAT_EQ (view.history().lead[9], 109.0f);
    EXPECT_FLOAT_EQ (view.history().timing[1][9], -109.0f);

    // More than a ring behind: only the newest 512 frames, after what was there.
    writeFrames (engine, 110, 2000, [] (auto& frame, int n) { frame.leadHz.store ((float) n); });
    view.timerCallback();
    EXPECT_EQ (view.history().writeIndex, 10 + 512);
    EXPECT_FLOAT_EQ (view.history().lead[10], 2110.0f - 512.0f);
    EXPECT_FLOAT_EQ (view.history().lead[521], 2109.0f);
    EXPECT_FLOAT_EQ (view.history().lead[9], 109.0f);
    EXPECT_EQ (view.history().monitorCount, 2110);
}

TEST (PitchView, MedianFollowsTheVoice)
{
    VireluneProcessor processor;
    PitchView view (processor);
    writeFrames (processor.doubler, 0, 300, [] (auto& frame, int n) { frame.leadHz.store (n % 3 == 0 ? 0.0f : 440.0f); });
    view.timerCallback();
    EXPECT_NEAR (view.history().medianMidi, 60.0f + 0.08f * 9.0f, 1e-4f);
    view.timerCallback();
    EXPECT_NEAR (view.history().medianMidi, 60.72f + 0.08f * (69.0f - 60.72f), 1e-4f);

    // Unvoiced frames alone leave it where it is.
    writeFrames (processor.doubler, 300, 1024, [] (auto& frame, int) { frame.leadHz.store (0.0f); });
    const float before = view.history().medianMidi;
    view.timerCallback();
    EXPECT_FLOAT_EQ (view.history().medianMidi, before);
}

TEST (PitchView, UnvoicedDoubleBreaksItsDeviationNotItsTiming)
{
    VireluneProcessor processor;
    PitchView view (processor);
    view.setSize (width, height);
    // Double 1 sings 220 Hz with +30 cents and 20 ms early, unvoiced for 100 frames in the middle.
    writeFrames (processor.doubler, 0, 750, [] (auto& frame, int n) {
        const bool voiced = n < 300 || n >= 400;
        frame.leadHz.store (220.0f);
        frame.doubleHz[0].store (voiced ? 222.0f : 0.0f);
        frame.pitchCents[0].store (30.0f);
        frame.timingMs[0].store (20.0f);
    });
    view.timerCallback();

    const auto layout = PitchView::layoutFor ((float) width, (float) height);
    const int frames = PitchView::visibleFrames (48000.0, 256);
    EXPECT_EQ (subPaths (PitchView::stripCurve (view.history().cents[0], view.history().doubleHz[0], view.history().writeIndex, frames,
                                                layout, layout.deviation, 40.0f)), 2);
    EXPECT_EQ (subPaths (PitchView::stripCurve (view.history().timing[0], nullptr, view.history().writeIndex, frames,
                                                layout, layout.timing, 40.0f)), 1);
    EXPECT_EQ (subPaths (PitchView::pitchCurve (view.history().doubleHz[0], view.history().writeIndex, frames, layout, view.history().medianMidi)), 2);

    // On screen: in the middle of the gap the deviation strip shows no brass, the timing strip does.
    const auto picture = testplugin::paintPicture (view, "scope-unvoiced-double", 2.0f);
    const float gapX = layout.right - 400.0f * layout.plotWidth / (float) frames; // frame 349 of 750
    const auto isBrass = [] (juce::Colour p) { return near (p, Theme::laiton, 40); };
    const auto column = [&] (juce::Rectangle<float> panel) { return juce::Rectangle<float> (gapX - 2.0f, panel.getY(), 4.0f, panel.getHeight()); };
    EXPECT_EQ (picture.count (column (layout.deviation), isBrass), 0);
    EXPECT_GT (picture.count (column (layout.timing), isBrass), 0);
}

TEST (PitchView, LegendNamesTheDoublesAndTheirModels)
{
    EXPECT_EQ (PitchView::legendTexts (1, 0, 2).joinIntoString ("|"), "LEAD|DOUBLE 1");
    EXPECT_EQ (PitchView::legendTexts (2, 1, 2).joinIntoString ("|"),
               Theme::utf8 ("LEAD|DOUBLE 1 \xc2\xb7 TUBE 47|DOUBLE 2 \xc2\xb7 FET 87"));

    EXPECT_EQ (PitchView::voiceColour (0), Theme::laiton);
    EXPECT_EQ (PitchView::voiceColour (1), Theme::cuivre);
    EXPECT_EQ (PitchView::voiceColour (2), Theme::corail);
    EXPECT_EQ (PitchView::voiceColour (3), juce::Colour (0xffb4bdd0));
    EXPECT_EQ (PitchView::voiceColour (5), Theme::cuivre);
}

// A saved song can leave NaN in a raw value: the strips' ranges and the legend's models
// then follow the parameters' defaults (pitch 8 ct and timing 18 ms: +-40 each;
// no microphone model for either double), not what was set before, nor what NaN
// would turn into.
TEST (PitchView, ValuesThatAreNotNumbersReadAsTheDefaults)
{
    VireluneProcessor processor;
    PitchView view (processor);
    view.setSize (width, height);
    const auto raw = [&] (const char* id) { return processor.apvts.getRawParameterValue (id); };
    raw (ids::pitch)->store (60.0f);
    raw (ids::timing)->store (70.0f);
    raw (ids::mic1)->store (3.0f);
    raw (ids::mic2)->store (4.0f);
    view.timerCallback();
    const auto set = view.shownNow();
    ASSERT_EQ (set.deviationRange, 150.0f);
    ASSERT_EQ (set.mic1, 3);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto* id : { ids::mic1, ids::mic2, ids::pitch, ids::timing })
        raw (id)->store (nan);
    view.timerCallback();
    const auto shown = view.shownNow();
    EXPECT_EQ (shown.deviationRange, 40.0f);
    EXPECT_EQ (shown.timingRange, 40.0f);
    EXPECT_EQ (shown.mic1, 0);
    EXPECT_EQ (shown.mic2, 0);
    EXPECT_FALSE (PitchView::sameSetup (set, shown)) << "the change is drawn";
    testplugin::paintPicture (view, "scope-nan-parameters", 1.0f);
}

TEST (PitchView, PictureWithAVoicePlaying)
{
    testplugin::ProcessorRig rig;
    testplugin::VoicePlayer voice (rig);
    PitchView view (*rig.processor);
    view.setSize (width, height);
    // As the editor does while the song plays: a tick every 1/30 s.
    for (int tick = 0; tick < 126; ++tick)
    {
        voice.play (1.0 / 30.0);
        view.timerCallback();
    }
    EXPECT_GT (view.history().medianMidi, PitchView::midiOf (196.0f));
    EXPECT_LT (view.history().medianMidi, PitchView::midiOf (262.0f));
    EXPECT_EQ (view.history().voices, 2);

    const auto picture = testplugin::paintPicture (view, "scope-voice", 2.0f);
    const auto layout = PitchView::layoutFor ((float) width, (float) height);
    // The lead's cream curve and the doubles' colours show in the pitch panel.
    const auto pitchPanel = layout.pitch;
    EXPECT_GT (picture.count (pitchPanel, [] (juce::Colour p) { return near (p, Theme::texte, 30); }), 200);
    EXPECT_GT (picture.count (layout.timing, [] (juce::Colour p) { return near (p, Theme::laiton, 40); }), 50);
    EXPECT_GT (picture.count (layout.timing, [] (juce::Colour p) { return near (p, Theme::cuivre, 40); }), 50);
}

} // namespace

// Between ticks the picture's curves move rather than being drawn again. Across ticks
// that scroll them, move the axis by whole rows, carry the frames off the top of the
// panel and back, and leave gaps, a tick repaints every pixel it changed, and the picture
// it leaves is the one the curves drawn whole at the same place give.
TEST (PitchView, ATickRepaintsWhatMovedAndDrawsWhatAWholeDrawingDraws)
{
    for (const float scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        VireluneProcessor processor;
        PitchView view (processor);
        view.setSize (width, height);
        // A line that climbs a fifth over a second and falls back, off the panel above for
        // a while, with unvoiced gaps; doubles beside it, their strips moving.
        const auto sing = [&] (int first, int count)
        {
            writeFrames (processor.doubler, first, count, [] (auto& frame, int n) {
                const float climb = (float) (n % 300) / 300.0f;
                const float hz = 220.0f * std::pow (1.5f, climb) * (n % 90 < 8 ? 0.0f : 1.0f) * (n % 400 < 30 ? 9.0f : 1.0f);
                frame.leadHz.store (hz);
                for (int d = 0; d < 2; ++d)
                {
                    // Double 2 an octave and most of a semitone up at times: near the panel's
                    // top edge, on and off it as the axis moves.
                    frame.doubleHz[d].store (hz * (d == 0 ? 1.01f : n % 50 < 25 ? std::pow (2.0f, 12.6f / 12.0f) : 0.99f));
                    frame.pitchCents[d].store (12.0f * std::sin (0.05f * (float) n + (float) d));
                    frame.timingMs[d].store (d == 0 ? 10.0f + (float) (n % 13) : -12.0f);
                }
            });
        };
        processor.doubler.monitorVoices.store (2);
        int frames = 0;
        sing (frames, 700);
        frames += 700;
        view.takeFrames();
        testplugin::paintPicture (view, "scope-ticks", scale);
        ASSERT_TRUE (view.picture().isValid());
        const auto inverse = view.pictureTransform().inverted();

        int shifts = 0;
        for (int tick = 0; tick < 60; ++tick)
        {
            SCOPED_TRACE (tick);
            const int count = tick % 3 == 0 ? 7 : 6;
            sing (frames, count);
            frames += count;
            const float medianBefore = view.drawnMedian();
            view.takeFrames();
            const auto area = view.advance();
            shifts += view.drawnMedian() != medianBefore ? 1 : 0;
            const auto before = view.picture().createCopy();
            testplugin::paintPicture (view, "scope-ticks", scale);
            const auto changed = testplugin::differenceOf (before, view.picture(), [&] (int x, int y) {
                // Pixels wholly outside the area repainted (in units, rounded out).
                const auto p = juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f).transformedBy (inverse);
                return ! area.containsPoint (p.toInt()) && ! area.containsPoint ((p + juce::Point<float> (0.6f, 0.6f)).toInt())
                    && ! area.containsPoint ((p - juce::Point<float> (0.6f, 0.6f)).toInt());
            });
            ASSERT_EQ (changed.most, 0) << "changed outside the repaint at " << changed.where.toString();
        }
        EXPECT_GT (shifts, 5) << "the axis moved";

        const auto ticked = view.picture().createCopy();
        view.redrawWholeInPlace();
        testplugin::paintPicture (view, "scope-ticks-whole", scale);
        const auto whole = testplugin::differenceOf (ticked, view.picture(), [] (int, int) { return true; });
        EXPECT_LE (whole.most, 3) << "at " << whole.where.toString();
    }
}

// What a tick leaves alone, and what makes it draw the whole screen.
TEST (PitchView, ATickRepaintsWhatMoved)
{
    VireluneProcessor processor;
    PitchView view (processor);
    view.setSize (width, height);
    const auto sing = [&] (int first, int count, float hz)
    {
        writeFrames (processor.doubler, first, count, [hz] (auto& frame, int n) {
            frame.leadHz.store (hz + (float) (n % 7));
            for (int d = 0; d < 2; ++d)
            {
                frame.doubleHz[d].store (hz * (d == 0 ? 1.01f : 0.99f));
                frame.pitchCents[d].store ((float) (n % 11) - 5.0f);
                frame.timingMs[d].store (d == 0 ? 10.0f + (float) (n % 13) : -12.0f);
            }
        });
    };
    sing (0, 700, 220.0f);
    view.takeFrames();
    EXPECT_EQ (view.advance().getBounds(), view.getLocalBounds()) << "nothing to move before a paint";
    testplugin::paintPicture (view, "scope-tick", 1.0f);
    EXPECT_TRUE (view.advance().isEmpty()) << "no frame came";
    const auto now = view.shownNow();

    // A tick's worth of frames a fifth higher: the curves scroll and the axis follows.
    sing (700, 6, 330.0f);
    view.takeFrames();
    const auto area = view.advance();
    EXPECT_TRUE (area.containsRectangle ({ 10, 30, 30, 60 })); // the axis labels
    // Between the pitch panel and the strip charts, far from every curve: left alone.
    EXPECT_FALSE (area.containsPoint ({ 1200, 134 }));

    // Another range of a strip chart, another double: the whole screen.
    testplugin::setValue (processor, ids::pitch, 50.0f);
    EXPECT_FALSE (PitchView::sameSetup (now, view.shownNow()));
    testplugin::setValue (processor, ids::pitch, 8.0f);
    EXPECT_TRUE (PitchView::sameSetup (now, view.shownNow()));
    testplugin::setValue (processor, ids::mic1, 2.0f);
    EXPECT_FALSE (PitchView::sameSetup (now, view.shownNow()));
}
