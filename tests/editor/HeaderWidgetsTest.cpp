// The header's widgets and buttons: tabs, preset bar, Tweaking bar, take display and
// arrows, and the toggling buttons, through a real window on a real processor.
#include "editor/PresetBar.h"
#include "editor/ScreenTabs.h"
#include "editor/TakeDisplay.h"
#include "editor/TweakTab.h"
#include "plugin_support/EditorRig.h"
#include "plugin_support/ParameterAccess.h"

#include <gtest/gtest.h>

namespace
{
namespace layout = editorlayout;
using testplugin::EditorRig;
using testplugin::HostLog;
using testplugin::Mouse;

TEST (ScreenTabs, ClickPicksTheTabUnderIt)
{
    // Four tabs share the 260 px, so each is 65 wide: 64.9 is still tab 0 and 65.0 already tab 1.
    // Positions past either end are clamped, so -3 gives 0 and 400 gives 3.
    const std::pair<float, int> cases[] = { { 0.0f, 0 }, { 64.9f, 0 }, { 65.0f, 1 }, { 194.9f, 2 }, { 195.0f, 3 },
                                            { 259.0f, 3 }, { 400.0f, 3 }, { -3.0f, 0 } };
    for (const auto& [x, tab] : cases)
        EXPECT_EQ (ScreenTabs::tabAt (x, 260), tab) << x;
    // With no width there is nothing to divide by, and -1 stands for no tab.
    EXPECT_EQ (ScreenTabs::tabAt (10.0f, 0), -1);

    EditorRig rig;
    auto& e = *rig.editor;
    auto& tabs = e.screenTabs;
    Mouse mouse { tabs };
    int calls = 0;
    // Keep the window's own callback and call it from the counting one; replacing it outright
    // would leave the views and the stored tab unchanged by clicks.
    const auto handler = tabs.onChange;
    tabs.onChange = [&] (int tab) { ++calls; handler (tab); };

    mouse.click ({ 195.0f, 10.0f });
    EXPECT_EQ (tabs.current, ScreenTab::learn);
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (e.learnView.isVisible());
    EXPECT_FALSE (e.takeView.isVisible());
    EXPECT_EQ ((int) rig.processor->stateProperty ("gfxTab"), 3);

    mouse.click ({ 250.0f, 10.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (calls, 1); // the current tab: nothing

    mouse.click ({ 10.0f, 10.0f });
    EXPECT_TRUE (e.pitchView.isVisible());
    EXPECT_EQ ((int) rig.processor->stateProperty ("gfxTab"), 0);
}

TEST (ScreenTabs, StoredTabIsClampedAndDefaultsToTakes)
{
    // Numbers out of range go to the nearest end, 7 to tab 3 and -2 to tab 0. Text that is no
    // number must give the default, tab 1, although JUCE converts "junk" to 0, which would be a
    // valid tab.
    const std::pair<juce::var, int> cases[] = { { juce::var(), ScreenTab::takes }, { 7, ScreenTab::learn },
                                                { -2, ScreenTab::scope }, { 2, ScreenTab::eq }, { "junk", ScreenTab::takes } };
    for (const auto& c : cases)
    {
        EditorRig rig ([&] (VireluneProcessor& p) { p.setStateProperty ("gfxTab", c.first); });
        EXPECT_EQ (rig.editor->screenTabs.current, c.second) << c.first.toString();
    }
}

TEST (PresetBar, LeftQuarterStepsBackTheRestForwardWithWrap)
{
    // A quarter of 200 is 50, and the boundary itself belongs to the forward part.
    EXPECT_EQ (PresetBar::stepAt (49.9f, 200), -1);
    EXPECT_EQ (PresetBar::stepAt (50.0f, 200), 1);

    EditorRig rig;
    auto& bar = rig.editor->presetBar;
    Mouse mouse { bar };
    EXPECT_EQ (bar.text, "WIDE DOUBLE");

    // Back from preset 0 wraps to 5, the last one; the next click, forward from 5, wraps to 0
    // again.
    mouse.click ({ 10.0f, 17.0f });
    EXPECT_EQ (rig.processor->presetIndex(), 5);
    EXPECT_EQ (bar.text, "AIRY"); // the editor follows at once
    mouse.click ({ 50.0f, 17.0f });
    EXPECT_EQ (rig.processor->presetIndex(), 0);
    mouse.click ({ 150.0f, 17.0f });
    EXPECT_EQ (rig.processor->presetIndex(), 1);
    EXPECT_EQ (bar.text, "WARM DOUBLE");
    // Tone shows that the preset's values were loaded, not just its name.
    EXPECT_FLOAT_EQ (testplugin::valueOf (*rig.processor, "tone"), 30.0f);
}

TEST (TweakTab, SummaryCountsTheDifferences)
{
    // The two escaped bytes are a middle dot in UTF-8. They need fromUTF8, since juce::String's
    // plain char constructor expects ASCII.
    const auto dot = juce::String::fromUTF8 ("26 FINE CONTROLS  \xc2\xb7  ");
    EXPECT_EQ (TweakTab::summary (0), dot + "ALL AT THE PRESET");
    EXPECT_EQ (TweakTab::summary (1), dot + "1 DIFFERS FROM THE PRESET");
    EXPECT_EQ (TweakTab::summary (3), dot + "3 DIFFER FROM THE PRESET");

    EditorRig rig;
    auto& e = *rig.editor;
    EXPECT_EQ (e.tweakTab.count, 0);
    EXPECT_EQ (e.tweakCount(), 0);
    // tweakCount() is asked directly, so no timer tick is needed; the tab's own count would change
    // only after one.
    testplugin::setValue (*rig.processor, "input", 1.0f);
    testplugin::setValue (*rig.processor, "timing", 40.0f); // a main control: not counted
    EXPECT_EQ (e.tweakCount(), 1);
    testplugin::setValue (*rig.processor, "mic2", 3.0f);
    EXPECT_EQ (e.tweakCount(), 2);
}

TEST (TweakTab, ClickOpensAndClosesThePanel)
{
    EditorRig rig;
    auto& e = *rig.editor;
    Mouse mouse { e.tweakTab };

    mouse.click ({ 100.0f, 15.0f });
    EXPECT_TRUE (e.tweakOpen);
    EXPECT_TRUE (e.tweakTab.open);
    EXPECT_EQ (e.getHeight(), 904);
    // The hover area is set only while the panel is open and must be empty again after closing.
    EXPECT_EQ (e.eqHoverArea, juce::Rectangle<int> (1038, 593, 548, 140));
    for (auto* c : e.tweakComponents)
        EXPECT_TRUE (c->isVisible());
    EXPECT_TRUE ((bool) rig.processor->stateProperty ("tweakOpen"));

    mouse.click ({ 100.0f, 15.0f });
    EXPECT_FALSE (e.tweakOpen);
    EXPECT_EQ (e.getHeight(), 604);
    EXPECT_TRUE (e.eqHoverArea.isEmpty());
}

TEST (TakeDisplay, DragStepsOnceEvery14Pixels)
{
    // Upwards counts as positive, and the distance must exceed 14: from 100, 86 gives 0 and 85.9
    // gives 1. A single long move, such as the 40 pixels to 60, still gives one step.
    const std::tuple<float, float, int> cases[] = { { 100, 86, 0 }, { 100, 85.9f, 1 }, { 100, 60, 1 }, { 100, 114, 0 },
                                                    { 100, 114.1f, -1 } };
    for (const auto& [from, to, step] : cases)
        EXPECT_EQ (TakeDisplay::dragStep (from, to), step) << from << " " << to;
    EXPECT_EQ (TakeDisplay::text (1), "01");
    EXPECT_EQ (TakeDisplay::text (12), "12");

    EditorRig rig;
    auto& take = rig.editor->takeDisplay;
    testplugin::setValue (*rig.processor, "take", 5.0f);
    EXPECT_EQ (take.value, 5);
    // The log starts after the take is set to 5, so it holds only what the drag sends.
    HostLog host (*rig.processor);
    Mouse mouse { take };

    take.mouseDown (mouse.at ({ 30.0f, 100.0f }));
    take.mouseDrag (mouse.at ({ 30.0f, 60.0f }));
    EXPECT_EQ (take.value, 6);
    // A step is a complete gesture of its own, closed while the mouse is still down.
    EXPECT_EQ (host.of ("take").begins, 1);
    EXPECT_EQ (host.of ("take").ends, 1);
    // The step to 6 moved the origin from 100 to 60. Measured from 100, this move would be 53
    // pixels and would step again.
    take.mouseDrag (mouse.at ({ 30.0f, 47.0f }));
    EXPECT_EQ (take.value, 6); // 13 pixels from where the step began
    // 15 pixels from 60, so the next step is due.
    take.mouseDrag (mouse.at ({ 30.0f, 45.0f }));
    EXPECT_EQ (take.value, 7);
}

TEST (TakeArrows, StepWithinOneToTwelveAndSendNothingAtTheEnds)
{
    EditorRig rig;
    auto& e = *rig.editor;
    HostLog host (*rig.processor);

    e.prevTakeButton.triggerClick();
    e.prevTakeButton.triggerClick(); // asynchronous clicks: let them arrive
    testplugin::pumpMessages();
    EXPECT_FLOAT_EQ (testplugin::valueOf (*rig.processor, "take"), 1.0f);
    // Not even an empty gesture may reach the host when the take is already 1.
    EXPECT_EQ (host.totalGestures(), 0);

    testplugin::setValue (*rig.processor, "take", 12.0f);
    // Drops anything logged while the take was set to 12, so the count below belongs to the click
    // alone.
    host.clear();
    e.nextTakeButton.triggerClick();
    testplugin::pumpMessages();
    EXPECT_EQ (host.totalGestures(), 0);

    e.prevTakeButton.triggerClick();
    testplugin::pumpMessages();
    EXPECT_FLOAT_EQ (testplugin::valueOf (*rig.processor, "take"), 11.0f);
    EXPECT_EQ (host.of ("take").begins, 1);
    EXPECT_EQ (e.takeDisplay.value, 11);
}

// LEAD, MONO CHECK, BYPASS and COMPACT toggle with every click, the first three
// through their parameters; LEARN does not toggle.
TEST (HeaderButtons, ToggleOnEachClickButLearn)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const std::pair<juce::TextButton*, const char*> bound[] = {
        { &e.leadButton, "lead" }, { &e.monoButton, "monocheck" }, { &e.bypassButton, "bypass" },
    };
    for (const auto& [button, id] : bound)
    {
        // The starting value is read, not assumed, because LEAD starts on while the other two
        // start off.
        const bool before = testplugin::valueOf (*rig.processor, id) > 0.5f;
        EXPECT_EQ (button->getToggleState(), before) << id;
        // The first click flips the parameter and the second restores it, so both directions are
        // tested whatever the start.
        for (int click = 1; click <= 2; ++click)
        {
            button->triggerClick();
            testplugin::pumpMessages();
            const bool now = testplugin::valueOf (*rig.processor, id) > 0.5f;
            EXPECT_EQ (now, click == 1 ? ! before : before) << id;
            EXPECT_EQ (button->getToggleState(), now) << id;
        }
    }

    e.compactButton.triggerClick();
    testplugin::pumpMessages();
    EXPECT_TRUE (e.compact);
    EXPECT_TRUE (e.compactButton.getToggleState());
    EXPECT_EQ (e.getHeight(), 344);
    // The take display stands in for the hidden take view, so the take number stays visible.
    EXPECT_TRUE (e.takeDisplay.isVisible());
    EXPECT_FALSE (e.takeView.isVisible());
    EXPECT_FALSE (e.screenTabs.isVisible());
    // COMPACT is kept as a state property, not as a parameter like the three buttons above.
    EXPECT_TRUE ((bool) rig.processor->stateProperty ("compact"));
    e.compactButton.triggerClick();
    testplugin::pumpMessages();
    EXPECT_FALSE (e.compact);
    EXPECT_EQ (e.getHeight(), 604);
    EXPECT_TRUE (e.takeView.isVisible());

    // The button's text follows the state of the run, so a toggle state of its own could
    // contradict it.
    EXPECT_FALSE (e.learnButton.getClickingTogglesState());
    e.learnButton.triggerClick();
    testplugin::pumpMessages();
    EXPECT_FALSE (e.learnButton.getToggleState());
}

// A press of LEARN that starts it shows the LEARN screen, unless the window is COMPACT;
// a press that stops it leaves the screen as it is.
TEST (HeaderButtons, LearnShowsItsScreenWhenAPressStartsIt)
{
    // As a host does: the rate first (LEARN records at it), then prepareToPlay.
    EditorRig rig ([] (VireluneProcessor& p)
                   {
                       p.setRateAndBufferSizeDetails (48000.0, 512);
                       p.prepareToPlay (48000.0, 512);
                   });
    auto& e = *rig.editor;
    const auto state = [&] { return (LearnState) rig.processor->learnState.load(); };
    const auto press = [&]
    {
        e.learnButton.triggerClick();
        // At 8 Hz a tick comes every 125 ms, so 150 ms covers one; the button's text is updated by
        // that tick.
        testplugin::pumpMessages (150); // the click, and a tick of the window's timer
    };

    press();
    EXPECT_EQ (state(), LearnState::listening);
    EXPECT_EQ (e.screenTabs.current, ScreenTab::learn);
    EXPECT_TRUE (e.learnView.isVisible());
    EXPECT_EQ ((int) rig.processor->stateProperty ("gfxTab"), ScreenTab::learn);
    EXPECT_EQ (e.learnButton.getButtonText(), "STOP");

    // 70 lies in tab 1, the takes. Leaving the LEARN screen during the run lets the next press
    // show that stopping does not bring it back.
    Mouse { e.screenTabs }.click ({ 70.0f, 10.0f });
    press();
    EXPECT_EQ (state(), LearnState::idle);
    EXPECT_EQ (e.screenTabs.current, ScreenTab::takes);
    EXPECT_EQ (e.learnButton.getButtonText(), "LEARN");

    // COMPACT must be on before the press, as the screen is chosen when the run starts.
    e.compactButton.triggerClick();
    press();
    EXPECT_EQ (state(), LearnState::listening);
    EXPECT_EQ (e.screenTabs.current, ScreenTab::takes);
    EXPECT_FALSE (e.learnView.isVisible());
    // Stops the run, so the window does not close while LEARN is listening.
    press();
}

} // namespace
