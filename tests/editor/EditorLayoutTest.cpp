// Where the window puts everything, for each mode and number of doubles: the layout
// as plain rectangles, and the same rectangles on the components of a real window.
#include "editor/EditorLayout.h"
#include "plugin_support/EditorRig.h"
#include "plugin_support/ParameterAccess.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
namespace layout = editorlayout;
using R = juce::Rectangle<int>;

// Checks the window's geometry twice: first the rectangles that compute returns for a mode,
// without any window, then the same rectangles on the components of a real editor. A layout
// depends on three choices, whether the window is compact, whether the Tweaking section is open
// and whether there are two doubles. An empty rectangle means that a control is hidden in that
// mode, and the tests rely on this throughout. Coordinates are in design units, in a window 1600
// wide whose height changes with the mode.
layout::Layout computed (bool compact, bool tweakOpen, bool twoDoubles)
{
    return layout::compute ({ compact, tweakOpen, twoDoubles, true });
}

// Gives an empty rectangle for a knob the layout has not placed, and asks for its bounds just when
// it has, so hidden knobs can be compared and skipped like any other empty control.
R knobAt (const layout::Layout& l, layout::Knob slot)
{
    const auto& place = l.knobs[(size_t) slot];
    return place.placed() ? layout::knobBounds (place) : R();
}

TEST (EditorLayout, KnobRectanglesFollowModeAndDoubles)
{
    struct Case
    {
        const char* what;
        bool compact, tweakOpen, twoDoubles;
        layout::Knob knob;
        R expected; // empty: hidden
    };
    // Knobs come in three sizes: 114 by 134, 90 by 110 and 76 by 86. Compact mode moves the rows
    // up by 260, as with timing from 383 to 123. With one double the width knob moves 70 to the
    // left to make room for the main position knob.
    const Case cases[] = {
        { "timing, defaults", false, false, true, layout::timingKnob, { 32, 383, 114, 134 } },
        { "width, two doubles", false, false, true, layout::widthKnob, { 1111, 383, 90, 110 } },
        { "main position, two doubles", false, false, true, layout::mainPositionKnob, {} },
        { "width, one double", false, false, false, layout::widthKnob, { 1041, 383, 90, 110 } },
        { "main position, one double", false, false, false, layout::mainPositionKnob, { 1151, 383, 90, 110 } },
        { "timing, COMPACT", true, false, true, layout::timingKnob, { 32, 123, 114, 134 } },
        { "output, small knob", false, false, true, layout::outputKnob, { 1292, 383, 76, 86 } },
        { "looseness, middle knob", false, false, true, layout::loosenessKnob, { 505, 383, 90, 110 } },
        { "scoop, Tweaking closed", false, false, true, layout::scoopKnob, {} },
        { "scoop, Tweaking open", false, true, true, layout::scoopKnob, { 36, 635, 76, 86 } },
        { "doubles level, row B", false, true, true, layout::doublesKnob, { 1276, 785, 76, 86 } },
        { "Tweaking position 1", true, true, false, layout::tweakPositionKnob, { 776, 375, 76, 86 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (knobAt (computed (c.compact, c.tweakOpen, c.twoDoubles), c.knob), c.expected) << c.what;
}

TEST (EditorLayout, HeightsPanelsAndTheBandOfScreens)
{
    // Opening the Tweaking section adds 300 to the height and six panels, and compact mode takes
    // 260 away: 604 + 300 = 904 and 604 - 260 = 344.
    const struct
    {
        bool compact, tweakOpen;
        int height, variationY;
        size_t panels, screens;
    } cases[] = {
        { false, false, 604, 337, 4, 2 },
        { false, true, 904, 337, 10, 2 },
        { true, false, 344, 77, 4, 0 },
        { true, true, 644, 77, 10, 0 },
    };
    for (const auto& c : cases)
    {
        const auto l = computed (c.compact, c.tweakOpen, true);
        EXPECT_EQ (l.spec.height, c.height);
        EXPECT_EQ (layout::designHeight (c.compact, c.tweakOpen), c.height);
        // Stops the test on a wrong count, because the panels are read by index below.
        ASSERT_EQ (l.spec.panels.size(), c.panels);
        EXPECT_EQ (l.spec.panels[0].title, "VARIATION");
        EXPECT_EQ (l.spec.panels[0].area, R (14, c.variationY, 446, 210));
        EXPECT_EQ (l.spec.screens.size(), c.screens);
        // The meter and the take display exclude each other: the meter exists in the full window,
        // the take display in the compact one.
        EXPECT_EQ (l.stereoMeter.isEmpty(), c.compact);
        EXPECT_EQ (l.takeDisplay.isEmpty(), ! c.compact);
        EXPECT_EQ (l.eqHoverArea.isEmpty(), ! c.tweakOpen);
        // The tab hangs below the first row of panels: 337 - 5 + 223 = 555 in the full window and
        // 77 - 5 + 223 = 295 in the compact one.
        EXPECT_EQ (l.tweakTab, R (14, c.variationY - 5 + 223, 1572, 30));
    }

    const auto open = computed (false, true, true);
    EXPECT_EQ (open.eqHoverArea, R (1038, 593, 548, 140));
    EXPECT_EQ (open.spec.panels[9].title, "LEVELS & MISC");
    EXPECT_EQ (open.switches[layout::drivetypeSwitch], R (174, 787, 100, 78));
    EXPECT_EQ (open.micResponse, R (538, 811, 190, 66));
    EXPECT_EQ (computed (true, false, true).takeDisplay, R (1096, 24, 72, 38));
}

// Every control of a layout inside the window and clear of every other control.
TEST (EditorLayout, NothingOverlapsOrLeavesTheWindow)
{
    // The three bits of m go through all eight combinations: bit 0 is compact, bit 1 the open
    // Tweaking section and bit 2 two doubles. A failure in mode 5 therefore means compact, closed
    // and two doubles.
    for (int m = 0; m < 8; ++m)
    {
        const auto l = computed ((m & 1) != 0, (m & 2) != 0, (m & 4) != 0);
        // A new control has to be added here by hand to be covered; knobs and switches are picked
        // up through their counts.
        std::vector<std::pair<juce::String, R>> placed = {
            { "learn", l.learnButton }, { "preset", l.presetBar }, { "compact", l.compactButton }, { "size", l.sizeBox },
            { "bypass", l.bypassButton }, { "prev", l.prevTakeButton }, { "take", l.takeDisplay }, { "next", l.nextTakeButton },
            { "meter", l.stereoMeter }, { "screens", l.screens }, { "lead", l.leadButton }, { "mono", l.monoButton },
            { "tweak tab", l.tweakTab }, { "mic response", l.micResponse },
        };
        for (int k = 0; k < layout::numKnobs; ++k)
            placed.push_back ({ "knob " + juce::String (k), knobAt (l, (layout::Knob) k) });
        for (int s = 0; s < layout::numSwitches; ++s)
            placed.push_back ({ "switch " + juce::String (s), l.switches[(size_t) s] });

        const R window (0, 0, layout::designWidth, l.spec.height);
        for (size_t i = 0; i < placed.size(); ++i)
        {
            // Hidden controls are left out, as an empty rectangle takes no space.
            if (placed[i].second.isEmpty())
                continue;
            EXPECT_TRUE (window.contains (placed[i].second)) << placed[i].first << " mode " << m;
            // Starting at i + 1 compares each pair once and never a control with itself.
            for (size_t j = i + 1; j < placed.size(); ++j)
                EXPECT_FALSE (placed[i].second.intersects (placed[j].second))
                    << placed[i].first << " and " << placed[j].first << " mode " << m;
        }
    }
}

TEST (EditorLayout, RangeCaptionsFromFullWidth)
{
    // The limit itself counts as large: 1584 is in, 1583 is out.
    EXPECT_TRUE (layout::isLargeWidth (1584));
    EXPECT_FALSE (layout::isLargeWidth (1583));

    const auto l = computed (false, true, true);
    const auto ranges = std::count_if (l.spec.captions.begin(), l.spec.captions.end(), [] (const auto& c) { return c.largeOnly; });
    EXPECT_EQ (ranges, 6);
    const auto note = std::find_if (l.spec.captions.begin(), l.spec.captions.end(),
                                    [] (const auto& c) { return c.text == "PAIR MODE: PAIR ONLY."; });
    // Must stop the test when the caption is missing, since the end iterator may not be
    // dereferenced below.
    ASSERT_NE (note, l.spec.captions.end());
    EXPECT_EQ (note->justification, layout::Caption::centredLeft);
    EXPECT_EQ (note->area, R (568, 715, 150, 11));

    // One caption with this text and the sensitive mark is enough, even if the same text occurs
    // more than once.
    const auto sensitive = [&] (const char* text)
    {
        return std::any_of (l.spec.captions.begin(), l.spec.captions.end(),
                            [text] (const auto& c) { return c.text == text && c.sensitive; });
    };
    for (const char* text : { "PITCH", "FORMANT", "BLEND", "HARMONICS", "S", "DRIVE", "MIC DRIVE" })
        EXPECT_TRUE (sensitive (text)) << text;
    // A caption without the mark shows that the flag is not simply set for everything.
    EXPECT_FALSE (sensitive ("TIMING"));
}

// The window applies the layout: its components sit at the layout's rectangles and
// show or hide with the mode and the number of doubles.
TEST (EditorWindowLayout, ComponentsTakeTheLayoutsPlaces)
{
    testplugin::EditorRig rig;
    auto& e = *rig.editor;
    EXPECT_EQ (e.knob (layout::timingKnob).slider.getBounds(), R (32, 383, 114, 134));
    EXPECT_EQ (e.knob (layout::widthKnob).slider.getBounds(), R (1111, 383, 90, 110));
    EXPECT_FALSE (e.knob (layout::mainPositionKnob).slider.isVisible());
    EXPECT_EQ (e.knob (layout::timingKnob).slider.getTextBoxWidth(), 100);
    EXPECT_EQ (e.knob (layout::outputKnob).slider.getTextBoxWidth(), 76);
    EXPECT_EQ (e.canvas.getBounds(), R (0, 0, 1600, 604));
    // The value is an index, not a count: 1 stands for two doubles and 0 for one.
    EXPECT_EQ (e.lastVoices, 1);
    EXPECT_FALSE (e.takeDisplay.isVisible());
    EXPECT_TRUE (e.takeView.isVisible()); // the TAKES tab when the state names none

    // The list is read up to index 26 below, so a different size has to end the test here.
    ASSERT_EQ (e.tweakComponents.size(), 27u);
    // The order matters, not just the content: the checks find knobs at places up to 18, switches
    // from 19 to 25 at both ends of that range, and the microphone response last.
    EXPECT_EQ (e.tweakComponents[0], &e.knob (layout::scoopKnob).slider);
    EXPECT_EQ (e.tweakComponents[3], &e.knob (layout::harmonicsKnob).slider);
    EXPECT_EQ (e.tweakComponents[5], &e.knob (layout::tweakPositionKnob).slider);
    EXPECT_EQ (e.tweakComponents[18], &e.knob (layout::doublesKnob).slider);
    EXPECT_EQ (e.tweakComponents[19], &e.switchAt (layout::panlawSwitch));
    EXPECT_EQ (e.tweakComponents[25], &e.switchAt (layout::learnsecSwitch));
    EXPECT_EQ (e.tweakComponents[26], &e.micResponse);
    // The section starts closed, so none of its components may be visible.
    for (auto* c : e.tweakComponents)
        EXPECT_FALSE (c->isVisible());
    EXPECT_TRUE (e.eqHoverArea.isEmpty());

    testplugin::setValue (*rig.processor, "voices", 0.0f);
    // Lays the window out by hand, so the checks do not depend on when the editor notices the new
    // value.
    e.layoutAll();
    EXPECT_EQ (e.lastVoices, 0);
    EXPECT_EQ (e.knob (layout::widthKnob).slider.getBounds(), R (1041, 383, 90, 110));
    EXPECT_EQ (e.knob (layout::mainPositionKnob).slider.getBounds(), R (1151, 383, 90, 110));
    EXPECT_TRUE (e.knob (layout::mainPositionKnob).slider.isVisible());
}

TEST (EditorWindowLayout, LargeFlagFollowsTheWidth)
{
    testplugin::EditorRig rig;
    auto& e = *rig.editor;
    EXPECT_TRUE (e.canvas.spec.large);
    // One pixel below the limit the flag must go off, and at 1584 it must come back, so it is
    // worked out again on each resize. The height keeps the window's proportions: 604 x 1583 /
    // 1600 is about 598.
    e.setSize (1583, 598);
    EXPECT_FALSE (e.canvas.spec.large);
    e.setSize (1584, 598);
    EXPECT_TRUE (e.canvas.spec.large);
}

} // namespace
