// The knobs and the segmented switches: their texts, their resets to the preset and
// what a host hears of every click, drag and wheel step.
#include "editor/Knob.h"
#include "editor/SegmentedSwitch.h"
#include "plugin_support/EditorRig.h"
#include "plugin_support/ParameterAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace
{
namespace layout = editorlayout;
using testplugin::EditorRig;
using testplugin::HostLog;
using testplugin::Mouse;

// Drives the knobs and switches of a real editor with made-up mouse events and checks both ends:
// the parameter's value in the processor and the gestures a host receives. Each EditorRig holds
// its own processor and editor, so tests share no state. A HostLog counts from the moment it is
// created or cleared, so values are prepared before that point. The recurring rule is that one
// user action is one balanced begin and end, and that an action without effect sends nothing,
// except a reset, which is always announced.
const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
// A left click with ctrl held has to behave exactly like a right click.
const juce::ModifierKeys ctrlLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

TEST (PositionText, ShowsAndReadsLeftCentreRight)
{
    // The value runs from 0 to 100 with the centre at 50, and the text shows twice the distance
    // from it, rounded: 25 gives 2 x 25 = L 50. At 49.8 the doubled distance is 0.4, which rounds
    // to nothing and reads C, while 50.3 gives 0.6 and reads R 1. Not-a-number reads as the
    // centre.
    const std::pair<double, const char*> shown[] = {
        { 0.0, "L 100" }, { 25.0, "L 50" }, { 49.8, "C" }, { 50.0, "C" }, { 50.2, "C" }, { 50.3, "R 1" }, { 100.0, "R 100" },
        { std::nan (""), "C" },
    };
    for (const auto& [value, text] : shown)
        EXPECT_EQ (positionText (value), text) << value;

    // After a letter in either case the number is halved and taken from the centre: r40 is 50 + 20
    // = 70. Its sign is ignored, so "R -20" is 60, and a letter without a number is the centre,
    // even in "left". A bare number is the raw value, and an empty text reads as 0.
    const std::pair<const char*, double> read[] = {
        { "L 100", 0.0 }, { "r40", 70.0 }, { " C ", 50.0 }, { "L", 50.0 }, { "R -20", 60.0 }, { "35", 35.0 },
        { "l30", 35.0 }, { "", 0.0 }, { "left", 50.0 },
    };
    for (const auto& [text, value] : read)
        EXPECT_DOUBLE_EQ (positionFromText (text), value) << text;
}

TEST (Knobs, PositionKnobsShowPositionsAndTheTwoOfPos1MoveTogether)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& tweak = e.knob (layout::tweakPositionKnob).slider;
    auto& main = e.knob (layout::mainPositionKnob).slider;
    EXPECT_EQ (main.getTextFromValue (main.getValue()), "R 100");
    EXPECT_EQ (e.knob (layout::position2Knob).slider.getTextFromValue (0.0), "L 100");
    EXPECT_EQ (e.knob (layout::widthKnob).slider.getTextFromValue (80.0), "80 %"); // the parameter's own text

    // The synchronous notification passes the change to the parameter at once, and the other knob
    // follows through that shared parameter.
    tweak.setValue (30.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (testplugin::valueOf (*rig.processor, "pos1"), 30.0f);
    EXPECT_DOUBLE_EQ (main.getValue(), 30.0);

    // The same link from the host's side: setting the parameter moves both knobs.
    testplugin::setValue (*rig.processor, "pos1", 62.5f);
    EXPECT_DOUBLE_EQ (tweak.getValue(), 62.5);
    EXPECT_DOUBLE_EQ (main.getValue(), 62.5);

    // Typed into the box: a lower-case l and 30 is 35, shown as L 30.
    EXPECT_DOUBLE_EQ (main.getValueFromText ("l30"), 35.0);
}

// A reset to the preset is one whole gesture, sent even when the value stays.
TEST (Knobs, DoubleClickResetsToThePresetInOneGesture)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& tone = e.knob (layout::toneKnob).slider;
    HostLog host (*rig.processor);
    Mouse mouse { tone };

    // The last case starts at the preset's own value, so nothing changes, yet a full gesture is
    // still expected.
    const struct
    {
        int preset;
        float before, expected;
    } cases[] = { { 1, 55.0f, 30.0f }, { 0, 55.0f, 0.0f }, { 0, 0.0f, 0.0f } };
    for (const auto& c : cases)
    {
        // Loading comes first because a preset sets "tone" itself and would overwrite the value
        // prepared on the next line. The log is cleared after both, so it holds the reset alone.
        rig.processor->loadPreset (c.preset);
        testplugin::setValue (*rig.processor, "tone", c.before);
        host.clear();
        tone.mouseDoubleClick (mouse.at ({ 40.0f, 40.0f }, left, 2));
        EXPECT_FLOAT_EQ (testplugin::valueOf (*rig.processor, "tone"), c.expected) << c.preset;
        const auto counts = host.of ("tone");
        EXPECT_EQ (counts.begins, 1);
        EXPECT_EQ (counts.ends, 1);
        // Counts the gestures of all parameters, so a reset that touched another one would fail
        // here.
        EXPECT_EQ (host.totalGestures(), 1);
    }

    // "input" is in no preset: its default.
    testplugin::setValue (*rig.processor, "input", 6.0f);
    e.knob (layout::inputKnob).slider.mouseDoubleClick (mouse.at ({ 10.0f, 10.0f }, left, 2));
    EXPECT_FLOAT_EQ (testplugin::valueOf (*rig.processor, "input"), 0.0f);
}

// The events of a real double-click: the second press starts no drag, so the reset's
// gesture never nests inside a drag's.
TEST (Knobs, DoubleClickSequenceNestsNoGestures)
{
    EditorRig rig;
    auto& tone = rig.editor->knob (layout::toneKnob).slider;
    testplugin::setValue (*rig.processor, "tone", 55.0f);
    HostLog host (*rig.processor);
    Mouse mouse { tone };
    const juce::Point<float> p { 57.0f, 40.0f };

    tone.mouseDown (mouse.at (p, left, 1));
    tone.mouseUp (mouse.at (p, {}, 1));
    // The press already carries a click count of 2, which is what lets the knob refuse the drag
    // that follows.
    tone.mouseDown (mouse.at (p, left, 2));
    tone.mouseDrag (mouse.at (p.translated (0.0f, -30.0f), left, 2));
    tone.mouseUp (mouse.at (p, {}, 2));
    // JUCE reports a double-click after the second release, so a drag begun by the second press
    // would have to be closed by now.
    tone.mouseDoubleClick (mouse.at (p, {}, 2));

    EXPECT_FLOAT_EQ (testplugin::valueOf (*rig.processor, "tone"), 0.0f);
    const auto counts = host.of ("tone");
    EXPECT_FALSE (counts.nested);
    EXPECT_FALSE (counts.unbalanced);
    // Compares the two counts with each other instead of a fixed number, because the first press
    // may have a gesture of its own.
    EXPECT_EQ (counts.begins, counts.ends);
}

TEST (Knobs, RightAndCtrlClicksResetAndNeverDrag)
{
    EditorRig rig;
    auto& tone = rig.editor->knob (layout::toneKnob).slider;
    Mouse mouse { tone };
    const juce::Point<float> p { 57.0f, 40.0f };

    for (const auto mods : { right, ctrlLeft })
    {
        testplugin::setValue (*rig.processor, "tone", 55.0f);
        // Created after the value is set, and anew for each button, so it sees just the click and
        // the drag.
        HostLog host (*rig.processor);
        tone.mouseDown (mouse.at (p, mods));
        tone.mouseDrag (mouse.at (p.translated (0.0f, -60.0f), mods));
        tone.mouseUp (mouse.at (p.translated (0.0f, -60.0f), {}));
        EXPECT_FLOAT_EQ (testplugin::valueOf (*rig.processor, "tone"), 0.0f);
        EXPECT_EQ (host.of ("tone").begins, 1);
        // A single change means the 60-pixel drag after the reset sent nothing.
        EXPECT_EQ (host.of ("tone").changes, 1);
    }

    // A plain drag still turns the knob.
    tone.mouseDown (mouse.at (p, left));
    tone.mouseDrag (mouse.at (p.translated (0.0f, -60.0f), left));
    tone.mouseUp (mouse.at (p.translated (0.0f, -60.0f), {}));
    EXPECT_GT (testplugin::valueOf (*rig.processor, "tone"), 0.0f);
}

TEST (SegmentedSwitch, SegmentsFillTheRowByTextWidth)
{
    EditorRig rig;
    SegmentedSwitch stereo (rig.processor->apvts, "stereo", { "MONO", "PAIR", "SPREAD" }, false);
    stereo.setSize (300, 28);

    // Running left edge: each segment must begin where the one before it ended, without gap or
    // overlap.
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const auto s = stereo.segment (i);
        EXPECT_FLOAT_EQ (s.getX(), sum) << i;
        EXPECT_EQ (s.getHeight(), 28.0f);
        sum += s.getWidth();
    }
    EXPECT_FLOAT_EQ (sum, 300.0f);
    // Compared exactly, unlike the sum above, so the last segment must reach the edge without a
    // rounding remainder.
    EXPECT_EQ (stereo.segment (2).getRight(), 300.0f);
    EXPECT_GT (stereo.segment (2).getWidth(), stereo.segment (0).getWidth());
    EXPECT_GT (stereo.segment (2).getWidth(), stereo.segment (1).getWidth());
    // An index past the last segment gives an empty rectangle.
    EXPECT_TRUE (stereo.segment (3).isEmpty());

    // Stacked: equal rows, the first on top.
    const std::vector<float> widths { 30.0f, 50.0f, 50.0f };
    // Stacked segments ignore the text widths: 60 / 3 gives rows of 20, so the third starts at 40.
    EXPECT_EQ (SegmentedSwitch::segmentOf (widths, true, 100.0f, 60.0f, 0), juce::Rectangle<float> (0, 0, 100, 20));
    EXPECT_EQ (SegmentedSwitch::segmentOf (widths, true, 100.0f, 60.0f, 2), juce::Rectangle<float> (0, 40, 100, 20));
}

TEST (SegmentedSwitch, ShowsTheNearestSegmentOfAnyValue)
{
    // Values are rounded and then limited to 0 to 2: 1.5 goes up to 2, and 2.6 becomes 3 and then
    // 2. Infinity gives 0 although 40 gives 2, so values that are not finite fall back to the
    // first segment instead of being limited.
    const std::pair<float, int> cases[] = { { 2.6f, 2 }, { -0.4f, 0 }, { 1.4f, 1 }, { 1.5f, 2 }, { 40.0f, 2 },
                                            { -3.0f, 0 }, { std::nanf (""), 0 }, { INFINITY, 0 } };
    for (const auto& [value, index] : cases)
        EXPECT_EQ (SegmentedSwitch::indexFor (value, 3), index) << value;
}

TEST (SegmentedSwitch, ClicksAndWheelSetTheParameterOneGestureEach)
{
    EditorRig rig;
    auto& stereo = rig.editor->switchAt (layout::stereoSwitch);
    EXPECT_EQ (stereo.index, 2); // SPREAD, the default
    HostLog host (*rig.processor);
    Mouse mouse { stereo };

    mouse.click (stereo.segment (0).getCentre());
    EXPECT_FLOAT_EQ (testplugin::valueOf (*rig.processor, "stereo"), 0.0f);
    EXPECT_EQ (stereo.index, 0);
    EXPECT_EQ (host.of ("stereo").begins, 1);
    EXPECT_EQ (host.of ("stereo").ends, 1);

    // The wheel stops at both ends and sends nothing there.
    host.clear();
    mouse.wheel ({ 10.0f, 10.0f }, 0.0f, -0.5f);
    EXPECT_EQ (host.totalGestures(), 0);
    mouse.wheel ({ 10.0f, 10.0f }, 0.0f, 0.5f);
    mouse.wheel ({ 10.0f, 10.0f }, 0.0f, 0.5f);
    EXPECT_EQ (stereo.index, 2);
    EXPECT_EQ (host.totalGestures(), 2);
    mouse.wheel ({ 10.0f, 10.0f }, 0.0f, 0.5f);
    EXPECT_EQ (host.totalGestures(), 2);
    EXPECT_EQ (stereo.index, 2);

    // The left edge of a segment belongs to it, the right edge to the next.
    mouse.click ({ stereo.segment (1).getX(), 5.0f });
    EXPECT_EQ (stereo.index, 1);
    // This point is both the right edge of segment 1 and the left edge of segment 2; it must count
    // for one of them alone.
    mouse.click ({ stereo.segment (1).getRight(), 5.0f });
    EXPECT_EQ (stereo.index, 2);
}

TEST (SegmentedSwitch, DisabledIgnoresClicksAndWheel)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& voices = e.switchAt (layout::voicesSwitch);
    Mouse mouse { voices };
    HostLog host (*rig.processor);

    // Disables first the switch itself and then the canvas around it, since a JUCE component
    // counts as disabled when a parent is.
    for (auto* disabled : { (juce::Component*) &voices, (juce::Component*) &e.canvas })
    {
        disabled->setEnabled (false);
        // The switch stands at 1, so this click and the wheel step down would each move it to 0 if
        // they were not ignored.
        mouse.click (voices.segment (0).getCentre());
        mouse.wheel ({ 5.0f, 5.0f }, 0.0f, -1.0f);
        disabled->setEnabled (true);
    }
    EXPECT_EQ (host.totalGestures(), 0);
    EXPECT_EQ (voices.index, 1);
}

} // namespace
