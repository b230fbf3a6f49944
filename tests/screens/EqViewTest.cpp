// The EQ screen: its axes, the displays' motion, the band's mouse handling as the host
// sees it (values and gestures) and its picture.
#include "ui/Theme.h"
#include "plugin_support/EditorRig.h"
#include "plugin_support/ParameterAccess.h"
#include "plugin_support/PlayingVoice.h"
#include "plugin_support/Pictures.h"
#include "processor/ParameterIds.h"
#include "screens/EqView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <tuple>

namespace
{
namespace ids = virelune::ids;
using testplugin::near;
using testplugin::valueOf;

// The size the window gives every screen, and where its screen tabs lie over it.
constexpr int width = 1302;
constexpr int height = 236;
const juce::Rectangle<float> screenTabs { 1307.0f - 277.0f, 91.0f - 84.0f, 260.0f, 22.0f };

// Counts the change gestures a host sees, and the changes it sees outside any gesture,
// by parameter ID.
struct GestureCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor* p, int index, float) override
    {
        if (open == 0)
            ++outside[idOf (p, index)];
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* p, int index) override
    {
        ++begun[idOf (p, index)];
        ++open;
        deepest = std::max (deepest, open);
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor* p, int index) override
    {
        ++ended[idOf (p, index)];
        --open;
    }
    static juce::String idOf (juce::AudioProcessor* p, int index)
    {
        return dynamic_cast<juce::RangedAudioParameter*> (p->getParameters()[index])->getParameterID();
    }

    std::map<juce::String, int> begun, ended, outside; // outside: changes while no gesture is open
    int open = 0, deepest = 0;
};

struct EqRig
{
    EqRig()
    {
        view.setSize (width, height);
        processor.addListener (&gestures);
    }
    ~EqRig() { processor.removeListener (&gestures); }

    juce::MouseEvent event (float x, float y, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), { x, y }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &view, &view, now, { x, y }, now, clicks, false };
    }
    void press (float x, float y, int clicks = 1) { view.mouseDown (event (x, y, clicks)); }
    void dragTo (float x, float y) { view.mouseDrag (event (x, y)); }
    void release (float x, float y) { view.mouseUp (event (x, y)); }

    float x (const char* id) { return EqView::geometryFor ((float) width, (float) height).x (valueOf (processor, id)); }

    VireluneProcessor processor;
    EqView view { processor };
    GestureCounter gestures;
};

TEST (EqView, Axes)
{
    const auto geometry = EqView::geometryFor ((float) width, (float) height);
    EXPECT_NEAR (geometry.x (20.0), 40.0f, 1e-3f);
    EXPECT_NEAR (geometry.x (1000.0), 749.04f, 0.01f);
    EXPECT_NEAR (geometry.x (20000.0), 1292.0f, 1e-3f);
    EXPECT_FLOAT_EQ (geometry.levelY (12.0f), 42.0f);
    EXPECT_FLOAT_EQ (geometry.levelY (40.0f), 8.0f);   // clamped to the plot
    EXPECT_FLOAT_EQ (geometry.spectrumY (0.0f), 8.0f);
    EXPECT_FLOAT_EQ (geometry.spectrumY (-96.0f), geometry.bottom);
    EXPECT_FLOAT_EQ (geometry.spectrumY (-140.0f), geometry.bottom);
    EXPECT_FLOAT_EQ (geometry.bandX (191), 1292.0f);

    EXPECT_FLOAT_EQ (EqView::bandFrequency (0), 20.0f);
    EXPECT_NEAR (EqView::tiltDb (0), -16.93f, 0.005f);
    EXPECT_NEAR (EqView::tiltDb (191), 12.97f, 0.005f);
}

TEST (EqView, GainAndEdgesFromTheMouse)
{
    const auto geometry = EqView::geometryFor ((float) width, (float) height);
    const float dbPerPixel = 18.0f / (geometry.plotHeight / 2.0f);
    const std::pair<float, float> gains[] = {
        { 93.0f, 3.0f },
        { geometry.centreY - (3.07f / dbPerPixel), 3.1f },
        { geometry.centreY - (3.03f / dbPerPixel), 3.0f },
        { geometry.centreY + (2.05f / dbPerPixel), -2.1f }, // halves away from zero
        { 8.0f, 12.0f },                                     // the top of the plot is +18 dB
        { 300.0f, -12.0f },
    };
    for (const auto& [y, db] : gains)
        EXPECT_FLOAT_EQ (EqView::gainAt (y, geometry), db) << y;

    EXPECT_FLOAT_EQ (EqView::edgeFrequencyAt (-10.0f, geometry), 20.0f);
    EXPECT_FLOAT_EQ (EqView::edgeFrequencyAt (2000.0f, geometry), 20000.0f);
    EXPECT_NEAR (EqView::edgeFrequencyAt (749.04f, geometry), 1000.0f, 0.1f);

    EXPECT_EQ (EqView::gainText (3.5f), "+3.5 DB");
    EXPECT_EQ (EqView::gainText (0.0f), "0.0 DB");
    EXPECT_EQ (EqView::gainText (-2.0f), "-2.0 DB");
}

TEST (EqView, PressZonesAndCursorZones)
{
    using Target = EqView::Target;
    const float lo = 500.0f, hi = 800.0f;
    // Hit zone 10 px, cursor zone 8 px: a press 9 px from an edge takes the edge.
    EXPECT_EQ (EqView::targetAt (lo + 9.0f, lo, hi), Target::low);
    EXPECT_EQ (EqView::cursorAt (lo + 9.0f, lo, hi), juce::MouseCursor::UpDownResizeCursor);
    EXPECT_EQ (EqView::cursorAt (lo + 7.0f, lo, hi), juce::MouseCursor::LeftRightResizeCursor);
    EXPECT_EQ (EqView::targetAt (hi - 9.0f, lo, hi), Target::high);
    EXPECT_EQ (EqView::targetAt (lo - 9.0f, lo, hi), Target::low);
    EXPECT_EQ (EqView::targetAt (650.0f, lo, hi), Target::gain);
    EXPECT_EQ (EqView::targetAt (300.0f, lo, hi), Target::none);
    EXPECT_EQ (EqView::cursorAt (300.0f, lo, hi), juce::MouseCursor::NormalCursor);
    // Edges close together: the nearer one, a tie takes the high edge.
    EXPECT_EQ (EqView::targetAt (503.0f, 500.0f, 508.0f), Target::low);
    EXPECT_EQ (EqView::targetAt (504.0f, 500.0f, 508.0f), Target::high);

    // A band 18 px wide, narrower than two edges' zones: inside it each edge takes its
    // third and the middle third is the gain's; outside, the edges reach as far as ever.
    const std::tuple<float, Target, juce::MouseCursor::StandardCursorType> narrow[] = {
        { 505.5f, Target::low, juce::MouseCursor::LeftRightResizeCursor },
        { 506.5f, Target::gain, juce::MouseCursor::UpDownResizeCursor },
        { 511.5f, Target::gain, juce::MouseCursor::UpDownResizeCursor },
        { 512.5f, Target::high, juce::MouseCursor::LeftRightResizeCursor },
        { 491.0f, Target::low, juce::MouseCursor::NormalCursor },
        { 527.0f, Target::high, juce::MouseCursor::NormalCursor },
    };
    for (const auto& [x, target, cursor] : narrow)
    {
        EXPECT_EQ (EqView::targetAt (x, 500.0f, 518.0f), target) << x;
        EXPECT_EQ (EqView::cursorAt (x, 500.0f, 518.0f), cursor) << x;
    }
}

TEST (EqView, DraggingAnEdgeKeepsTheBandOpen)
{
    EqRig rig;
    // eqlow 3000, eqhigh 9000 by default: the low edge stops at 9000 / 1.1, the
    // narrowest band the engine plays.
    rig.press (rig.x (ids::eqlow), 150.0f);
    rig.dragTo (900.0f, 150.0f);
    rig.dragTo (1200.0f, 150.0f);
    rig.release (1200.0f, 150.0f);
    EXPECT_NEAR (valueOf (rig.processor, ids::eqlow), 9000.0f / 1.1f, 0.5f);
    EXPECT_EQ (rig.gestures.begun[ids::eqlow], 1);
    EXPECT_EQ (rig.gestures.ended[ids::eqlow], 1);
    EXPECT_FALSE (rig.view.isDragging());

    // The high edge stops at eqlow x 1.1; left of the plot the low edge goes to the
    // parameter's own floor.
    rig.press (rig.x (ids::eqhigh), 150.0f);
    rig.dragTo (100.0f, 150.0f);
    rig.release (100.0f, 150.0f);
    EXPECT_NEAR (valueOf (rig.processor, ids::eqhigh), valueOf (rig.processor, ids::eqlow) * 1.1f, 1.0f);
    rig.press (rig.x (ids::eqlow), 150.0f);
    rig.dragTo (-50.0f, 150.0f);
    rig.release (-50.0f, 150.0f);
    EXPECT_FLOAT_EQ (valueOf (rig.processor, ids::eqlow), 40.0f);
    EXPECT_EQ (rig.gestures.begun[ids::eqhigh], 1);
    EXPECT_EQ (rig.gestures.ended[ids::eqhigh], 1);
    EXPECT_EQ (rig.gestures.deepest, 1);
}

TEST (EqView, GainDragAndDoubleClickAreOneGestureEach)
{
    EqRig rig;
    const float inside = (rig.x (ids::eqlow) + rig.x (ids::eqhigh)) / 2.0f;

    rig.press (inside, 93.0f); // the press itself sets the gain
    EXPECT_FLOAT_EQ (valueOf (rig.processor, ids::eqgain), 3.0f);
    rig.dragTo (inside + 20.0f, 60.0f);
    rig.dragTo (inside + 40.0f, 8.0f);
    rig.release (inside + 40.0f, 8.0f);
    EXPECT_FLOAT_EQ (valueOf (rig.processor, ids::eqgain), 12.0f);
    EXPECT_EQ (rig.gestures.begun[ids::eqgain], 1);
    EXPECT_EQ (rig.gestures.ended[ids::eqgain], 1);

    // A double-click as the framework delivers it: each press sets the gain in a gesture
    // closed by its release, and the reset, which comes after the second release, is a
    // gesture of its own; none nests in another and no value reaches the host outside one.
    testplugin::Mouse mouse { rig.view };
    mouse.doubleClick ({ inside, 93.0f });
    EXPECT_FLOAT_EQ (valueOf (rig.processor, ids::eqgain), 0.0f);
    EXPECT_EQ (rig.gestures.begun[ids::eqgain], 4);
    EXPECT_EQ (rig.gestures.ended[ids::eqgain], 4);
    EXPECT_EQ (rig.gestures.open, 0);
    EXPECT_EQ (rig.gestures.deepest, 1);
    EXPECT_EQ (rig.gestures.outside[ids::eqgain], 0);

    // A double-click on its own (no press before it) is a gesture too.
    testplugin::setValue (rig.processor, ids::eqgain, 5.0f);
    const int begunBefore = rig.gestures.begun[ids::eqgain];
    rig.view.mouseDoubleClick (rig.event (inside, 150.0f, 2));
    EXPECT_FLOAT_EQ (valueOf (rig.processor, ids::eqgain), 0.0f);
    EXPECT_EQ (rig.gestures.begun[ids::eqgain], begunBefore + 1);
    EXPECT_EQ (rig.gestures.ended[ids::eqgain], begunBefore + 1);

    // Outside the band nothing is taken or reset.
    testplugin::setValue (rig.processor, ids::eqgain, 5.0f);
    const int begunOutside = rig.gestures.begun[ids::eqgain];
    mouse.doubleClick ({ 100.0f, 93.0f });
    EXPECT_FLOAT_EQ (valueOf (rig.processor, ids::eqgain), 5.0f);
    EXPECT_EQ (rig.gestures.begun[ids::eqgain], begunOutside);
}

TEST (EqView, DragOnAPlotWithoutSizeIsIgnored)
{
    EqRig rig;
    const float inside = (rig.x (ids::eqlow) + rig.x (ids::eqhigh)) / 2.0f;
    testplugin::setValue (rig.processor, ids::eqgain, 4.0f);
    for (const auto& size : { juce::Point<int> (width, 20), juce::Point<int> (40, height), juce::Point<int> (0, 0) })
    {
        rig.view.setSize (width, height);
        rig.press (inside, 93.0f);
        rig.view.setSize (size.x, size.y);
        rig.dragTo (inside, 50.0f);
        rig.release (inside, 50.0f);
        EXPECT_TRUE (std::isfinite (valueOf (rig.processor, ids::eqgain)));
    }
    EXPECT_FLOAT_EQ (valueOf (rig.processor, ids::eqgain), 3.0f); // from the presses only
}

TEST (EqView, DisplaysHoldThroughLongBlocksAndSinkWhenTheAudioStops)
{
    VireluneProcessor processor;
    EqView view (processor);
    auto& engine = processor.doubler;
    const auto publish = [&engine] (float db)
    {
        for (int k = 0; k < EqView::bandCount; ++k)
        {
            engine.leadSpectrum[k].store (db);
            engine.doublesSpectrum[k].store (db - 10.0f);
        }
        engine.spectrumCount.publish (engine.spectrumCount.load() + 1);
    };

    // Up quickly: half the way a tick.
    publish (-30.0f);
    view.refresh (0.0);
    const float target = -30.0f + EqView::tiltDb (100);
    EXPECT_NEAR (view.leadLevels()[100], 0.5f * (-140.0f + target), 1e-3f);
    for (int tick = 1; tick < 20; ++tick)
    {
        publish (-30.0f);
        view.refresh (tick * 33.3);
    }
    EXPECT_NEAR (view.leadLevels()[100], target, 1e-3f);
    EXPECT_NEAR (view.doublesLevels()[100], target - 10.0f, 1e-3f);

    // Blocks of a host longer than a tick: ticks without a new spectrum hold the curves.
    const double last = 19 * 33.3;
    for (const double ms : { 33.3, 66.6, 100.0, 140.0 })
    {
        view.refresh (last + ms);
        EXPECT_NEAR (view.leadLevels()[100], target, 1e-3f) << ms;
    }
    // After about 150 ms without one the audio has stopped: down 12 % of the way a tick,
    // towards the floor plus the tilt.
    view.refresh (last + 170.0);
    const float floorTilted = EqView::floorDb + EqView::tiltDb (100);
    EXPECT_NEAR (view.leadLevels()[100], 0.88f * target + 0.12f * floorTilted, 1e-3f);

    // A value that is not a number is the floor, never drawn as NaN.
    publish (std::numeric_limits<float>::quiet_NaN());
    view.refresh (last + 200.0);
    for (const float v : view.leadLevels())
        ASSERT_TRUE (std::isfinite (v));
    float smoothed[EqView::bandCount];
    EqView::smooth (view.leadLevels(), smoothed);
    for (const float v : smoothed)
        ASSERT_TRUE (std::isfinite (v));
}

TEST (EqView, SmoothingSpreadsOnePeakOverNineBands)
{
    float values[EqView::bandCount];
    std::fill (std::begin (values), std::end (values), -140.0f);
    values[100] = 0.0f;
    float out[EqView::bandCount];
    EqView::smooth (values, out);
    EXPECT_NEAR (out[100], 10.0f * std::log10 (5.0f / 25.0f), 0.01f);
    EXPECT_NEAR (out[104], 10.0f * std::log10 (1.0f / 25.0f), 0.01f);
    EXPECT_LT (out[105], -100.0f);
    // The edge band counts its own value for the bands beyond the ends.
    values[0] = 0.0f;
    EqView::smooth (values, out);
    EXPECT_NEAR (out[0], 10.0f * std::log10 (15.0f / 25.0f), 0.01f);
}

TEST (EqView, GainReadoutIsNotUnderTheTabs)
{
    EXPECT_FALSE (EqView::gainReadoutArea().intersects (screenTabs));

    EqRig rig;
    testplugin::setValue (rig.processor, ids::eqgain, 3.5f);
    rig.view.advance(); // the tick that takes the new gain
    const auto picture = testplugin::paintPicture (rig.view, "eq-gain-readout", 2.0f);
    EXPECT_GT (picture.count (EqView::gainReadoutArea(), [] (juce::Colour p) { return near (p, Theme::laiton, 40); }), 20);
}

TEST (EqView, PictureWithAVoicePlaying)
{
    testplugin::ProcessorRig rig;
    testplugin::VoicePlayer voice (rig);
    EqView view (*rig.processor);
    view.setSize (width, height);
    double now = 0.0;
    for (int tick = 0; tick < 60; ++tick)
    {
        voice.play (1.0 / 30.0);
        view.refresh (now += 1000.0 / 30.0);
    }
    const auto geometry = EqView::geometryFor ((float) width, (float) height);
    const auto isResponse = [] (juce::Colour p) { return near (p, juce::Colour (0xffeb715d), 40); };
    const auto isBrass = [] (juce::Colour p) { return near (p, Theme::laiton, 40); };
    const float middle = geometry.x (std::sqrt (3000.0 * 9000.0));

    // At the defaults the response is flat on the 0 dB line, and the doubles' brass
    // line runs through the voice's range.
    auto picture = testplugin::paintPicture (view, "eq-voice", 2.0f);
    EXPECT_GT (picture.count ({ middle - 3.0f, geometry.centreY - 2.0f, 6.0f, 4.0f }, isResponse), 0);
    EXPECT_GT (picture.count ({ geometry.x (200.0), 8.0f, geometry.x (2000.0) - geometry.x (200.0), geometry.plotHeight }, isBrass), 100);

    // A boost peaks inside the band, near +6 dB.
    testplugin::setValue (*rig.processor, ids::eqgain, 6.0f);
    view.advance(); // the tick that takes the new gain
    picture = testplugin::paintPicture (view, "eq-voice-boost", 2.0f);
    EXPECT_GT (picture.count ({ middle - 3.0f, geometry.levelY (6.0f) - 3.0f, 6.0f, 6.0f }, isResponse), 0);
    EXPECT_EQ (picture.count ({ middle - 3.0f, geometry.centreY - 2.0f, 6.0f, 4.0f }, isResponse), 0);
}

// Between ticks the picture's spectra are drawn again only between their old and new
// lines. Across ticks that raise the doubles, drop the lead and move both in steps, a
// tick repaints every pixel it changed, and leaves the picture the spectra drawn whole
// give; a change of the band or the response draws all of it.
TEST (EqView, ATickRepaintsWhatMovedAndDrawsWhatAWholeDrawingDraws)
{
    for (const float scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        EqRig rig;
        auto& engine = rig.processor.doubler;
        const auto publish = [&] (float lead, float doubles, int shape)
        {
            for (int k = 0; k < EqView::bandCount; ++k)
            {
                engine.leadSpectrum[k].store (lead - 0.1f * (float) k + 6.0f * std::sin (0.2f * (float) (k + shape)));
                engine.doublesSpectrum[k].store (doubles + (float) ((k + shape) % 5) - (k % 37 == 0 ? 30.0f : 0.0f));
            }
            engine.spectrumCount.publish (engine.spectrumCount.acquire() + 1);
        };
        double now = 0.0;
        for (int tick = 0; tick < 40; ++tick)
        {
            publish (-40.0f, -60.0f, 0);
            rig.view.refresh (now += 33.3);
        }
        EXPECT_EQ (rig.view.advance().getBounds(), rig.view.getLocalBounds()) << "nothing to move before a paint";
        testplugin::paintPicture (rig.view, "eq-ticks", scale);
        ASSERT_TRUE (rig.view.picture().isValid());
        EXPECT_TRUE (rig.view.advance().isEmpty()) << "nothing moved";
        const auto inverse = rig.view.pictureTransform().inverted();

        for (int tick = 0; tick < 30; ++tick)
        {
            SCOPED_TRACE (tick);
            publish (tick < 15 ? -40.0f - 2.0f * (float) tick : -70.0f, tick < 10 ? -60.0f + 3.0f * (float) tick : -30.0f, tick);
            rig.view.refresh (now += 33.3);
            const auto area = rig.view.advance();
            ASSERT_TRUE (rig.view.picture().isValid()) << "the setup stays";
            const auto before = rig.view.picture().createCopy();
            testplugin::paintPicture (rig.view, "eq-ticks", scale);
            const auto changed = testplugin::differenceOf (before, rig.view.picture(), [&] (int x, int y) {
                // Pixels wholly outside the area repainted (in units, rounded out).
                const auto p = juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f).transformedBy (inverse);
                return ! area.containsPoint (p.toInt()) && ! area.containsPoint ((p + juce::Point<float> (0.6f, 0.6f)).toInt())
                    && ! area.containsPoint ((p - juce::Point<float> (0.6f, 0.6f)).toInt());
            });
            ASSERT_EQ (changed.most, 0) << "changed outside the repaint at " << changed.where.toString();
        }
        const auto geometry = EqView::geometryFor ((float) width, (float) height);
        // Below the lower of the two lines the area's colour stays: not repainted.
        publish (-70.0f, -30.0f, 29);
        rig.view.refresh (now += 33.3);
        EXPECT_FALSE (rig.view.advance().containsPoint ({ (int) geometry.bandX (60), (int) geometry.bottom - 3 }));
        testplugin::paintPicture (rig.view, "eq-ticks", scale);

        const auto ticked = rig.view.picture().createCopy();
        rig.view.redrawWholeInPlace();
        testplugin::paintPicture (rig.view, "eq-ticks-whole", scale);
        const auto whole = testplugin::differenceOf (ticked, rig.view.picture(), [] (int, int) { return true; });
        EXPECT_LE (whole.most, 3) << "at " << whole.where.toString();
    }
}

// What the picture is drawn with: another band or response draws it whole.
TEST (EqView, ABandOrResponseChangeDrawsTheWholeScreen)
{
    EqRig rig;
    const auto before = rig.view.shownNow();
    testplugin::setValue (rig.processor, ids::eqgain, 4.0f);
    EXPECT_FALSE (EqView::sameSetup (before, rig.view.shownNow()));
    testplugin::setValue (rig.processor, ids::eqgain, 0.0f);
    EXPECT_TRUE (EqView::sameSetup (before, rig.view.shownNow()));
    testplugin::setValue (rig.processor, ids::eqlow, 2000.0f);
    EXPECT_FALSE (EqView::sameSetup (before, rig.view.shownNow()));
}

} // namespace
