// The editor's 8 Hz timer keeps several things current: it dims controls the present
// settings make inert, shows the preset name with how many Tweaking values were moved
// away from it, relabels the LEARN button STOP while a run is going, and puts LEARN's
// marks and limits on the knobs. When nothing has changed it must not repaint at all.
#include "editor/BrocaraLookAndFeel.h"
#include "plugin_support/EditorRig.h"
#include "plugin_support/ParameterAccess.h"
#include "plugin_support/Pictures.h"
#include "support/Waiting.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

namespace
{
namespace layout = editorlayout;
using testplugin::EditorRig;

// Waits for the next tick of the window's timer: every tick sets the LEARN button's LED.
void nextTick (VireluneEditor& e)
{
    auto& properties = e.learnButton.getProperties();
    properties.remove (BrocaraLookAndFeel::ledProperty);
    ASSERT_TRUE (testwait::until ("a tick of the window's timer",
                                  [&] { return properties.contains (BrocaraLookAndFeel::ledProperty); },
                                  [] { testplugin::pumpMessages (5); }));
}

TEST (EditorRefresh, TweakCountFollowsTheCurrentPreset)
{
    EditorRig rig;
    auto& e = *rig.editor;
    rig.processor->loadPreset (1);
    nextTick (e);
    EXPECT_EQ (e.presetBar.text, "WARM DOUBLE");
    EXPECT_EQ (e.tweakTab.count, 0); // Tone 30 % is the preset's own

    testplugin::setValue (*rig.processor, "input", 1.0f); // not a preset setting, still counted
    nextTick (e);
    EXPECT_EQ (e.tweakTab.count, 1);
    testplugin::setValue (*rig.processor, "tone", 0.0f);
    nextTick (e);
    EXPECT_EQ (e.tweakTab.count, 2);
}

TEST (EditorRefresh, ControlsWithoutEffectAreDimmed)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = *rig.processor;

    // RES has something to act on only while a filter is on.
    const struct
    {
        float lowCut, highCut;
        bool lit;
    } filters[] = { { 20.0f, 20000.0f, false }, { 22.0f, 20000.0f, true }, { 20.0f, 18000.0f, true },
                    { 1000.0f, 1000.0f, true } };
    auto& res = e.knob (layout::resKnob).slider;
    for (const auto& f : filters)
    {
        testplugin::setValue (p, "lowcut", f.lowCut);
        testplugin::setValue (p, "highcut", f.highCut);
        nextTick (e);
        EXPECT_EQ (res.isEnabled(), f.lit) << f.lowCut << " " << f.highCut;
        EXPECT_FLOAT_EQ (res.getAlpha(), f.lit ? 1.0f : 0.4f) << f.lowCut << " " << f.highCut;
    }

    // Double 2's microphone is dimmed with one double, and still takes clicks.
    auto& mic2 = e.switchAt (layout::mic2Switch);
    for (const auto& [voices, alpha] : { std::pair { 0.0f, 0.45f }, std::pair { 1.0f, 1.0f } })
    {
        testplugin::setValue (p, "voices", voices);
        nextTick (e);
        EXPECT_NEAR (mic2.getAlpha(), alpha, 0.005f) << voices; // kept in 8 bits
        EXPECT_TRUE (mic2.isEnabled());
    }

    // The pair mode means nothing in SPREAD.
    auto& pairMode = e.switchAt (layout::pairmodeSwitch);
    for (const auto& [stereo, enabled] : { std::pair { 0.0f, true }, std::pair { 1.0f, true }, std::pair { 2.0f, false } })
    {
        testplugin::setValue (p, "stereo", stereo);
        nextTick (e);
        EXPECT_EQ (pairMode.isEnabled(), enabled) << stereo;
        EXPECT_FLOAT_EQ (pairMode.getAlpha(), enabled ? 1.0f : 0.4f) << stereo;
    }
}

TEST (EditorRefresh, LearnButtonShowsStopWithACoralLedWhileLearnRuns)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const auto led = [&] { return juce::Colour ((juce::uint32) (juce::int64) e.learnButton.getProperties()[BrocaraLookAndFeel::ledProperty]); };

    const struct
    {
        LearnState state;
        const char* text;
        juce::Colour led;
    } cases[] = { { LearnState::listening, "STOP", Theme::corail },
                  { LearnState::analysing, "STOP", Theme::corail },
                  { LearnState::idle, "LEARN", Theme::laiton } };
    for (const auto& c : cases)
    {
        rig.processor->learnState.store ((int) c.state);
        nextTick (e);
        EXPECT_EQ (e.learnButton.getButtonText(), c.text) << (int) c.state;
        EXPECT_EQ (led(), c.led) << (int) c.state;

        // The LED as drawn, 14.5 from the left on the middle line: LEARN never toggles,
        // so its LED shows its colour darkened.
        const juce::Colour darkCoral (0xff441911), darkBrass (0xff463515);
        const auto picture = testplugin::paintPicture (e.learnButton, juce::String ("learn-button-") + c.text, 2.0f);
        const auto seen = picture.at (14.5f, (float) e.learnButton.getHeight() / 2.0f);
        EXPECT_EQ (testplugin::nearest (seen, { darkCoral, darkBrass }), c.led == Theme::corail ? darkCoral : darkBrass)
            << testplugin::hexOf (seen);
    }
}

TEST (EditorRefresh, LearnedValuesMarkTheirKnobsAndSetTheLimits)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const auto property = [&] (layout::Knob slot, const char* name) -> std::optional<double>
    {
        const auto* v = e.knob (slot).slider.getProperties().getVarPointer (name);
        return v != nullptr ? std::optional<double> ((double) *v) : std::nullopt;
    };
    const auto setLearned = [&] (bool ok)
    {
        auto result = std::make_shared<virelune::learn::Result>();
        result->ok = ok;
        result->sHarm = 31.0f;
        result->sSib = 4.0f;
        result->sPitch = 12.0f;
        result->sDyn = 2.5f;
        const juce::ScopedLock lock (rig.processor->resultLock);
        rig.processor->learnedResult = std::move (result);
    };
    const char* mark = BrocaraLookAndFeel::learnValueProperty;
    const char* limit = BrocaraLookAndFeel::limitProperty;

    // None yet: no marks, the default limits.
    EXPECT_FALSE (property (layout::harmonicsKnob, mark));
    EXPECT_EQ (property (layout::harmonicsKnob, limit), 40.0);
    EXPECT_EQ (property (layout::sibKnob, limit), 6.0);

    setLearned (true);
    nextTick (e);
    testplugin::Mouse { e.tweakTab }.click ({ 100.0f, 15.0f }); // HARMONICS and S are in the Tweaking panel
    testplugin::paintPicture (e, "editor-learned-marks", 1.0f);
    EXPECT_EQ (property (layout::harmonicsKnob, mark), 31.0);
    EXPECT_EQ (property (layout::harmonicsKnob, limit), 31.0);
    EXPECT_EQ (property (layout::sibKnob, mark), 4.0);
    EXPECT_EQ (property (layout::sibKnob, limit), 6.0); // S + 2 dB
    EXPECT_EQ (property (layout::pitchKnob, mark), 12.0);
    EXPECT_EQ (property (layout::pitchKnob, limit), 20.0); // the pitch's own limit stays
    EXPECT_EQ (property (layout::dynamicsKnob, mark), 2.5);
    EXPECT_FALSE (property (layout::dynamicsKnob, limit));

    // A result that is not usable marks nothing.
    setLearned (false);
    nextTick (e);
    for (const auto slot : { layout::harmonicsKnob, layout::sibKnob, layout::pitchKnob, layout::dynamicsKnob })
        EXPECT_FALSE (property (slot, mark)) << slot;
    EXPECT_EQ (property (layout::harmonicsKnob, limit), 40.0);
    EXPECT_EQ (property (layout::sibKnob, limit), 6.0);
}

// Counts the repaints a component asks for, without painting it.
struct RepaintCounter final : juce::CachedComponentImage
{
    explicit RepaintCounter (int& n) : count (n) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
    void releaseResources() override {}
    int& count;
};

TEST (EditorRefresh, IdleTicksRepaintNothing)
{
    int repaints = 0; // outlives the window, whose counters count until it is gone
    EditorRig rig;
    auto& e = *rig.editor;
    testplugin::Mouse { e.tweakTab }.click ({ 100.0f, 15.0f }); // every control shown
    ASSERT_TRUE (e.tweakOpen);
    nextTick (e);

    // What the timer may repaint: the header's widgets and buttons, every knob and switch.
    std::vector<juce::Component*> watched { &e.presetBar, &e.tweakTab, &e.learnButton, &e.sizeBox };
    for (auto& k : e.knobs)
        watched.push_back (&k.slider);
    for (auto& s : e.switches)
        watched.push_back (s.get());
    for (auto* c : watched)
        c->setCachedComponentImage (new RepaintCounter (repaints));
    repaints = 0; // installing one repaints once

    for (int i = 0; i < 3; ++i)
        nextTick (e);
    EXPECT_EQ (repaints, 0);

    // A change shows at the next tick, so the count does see repaints.
    rig.processor->learnState.store ((int) LearnState::listening);
    nextTick (e);
    EXPECT_GT (repaints, 0);
    rig.processor->learnState.store ((int) LearnState::idle);
}

} // namespace
