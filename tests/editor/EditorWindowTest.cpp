// The whole window as pictures in each of its shapes, with probes on the colours the
// drawing fixes, and the window's modes read back from the plug-in state.
#include "plugin_support/EditorRig.h"
#include "plugin_support/ParameterAccess.h"
#include "plugin_support/Pictures.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace layout = editorlayout;
using testplugin::EditorRig;
using testplugin::hexOf;

void snapshotState (VireluneProcessor& p, double scale, bool compact, bool tweak)
{
    p.setStateProperty ("snapScale", scale);
    p.setStateProperty ("snapCompact", compact);
    p.setStateProperty ("snapTweak", tweak);
}

TEST (EditorPictures, DefaultWindowAtOneAndTwo)
{
    EditorRig rig;
    auto& e = *rig.editor;
    ASSERT_EQ (e.getWidth(), 1600);
    ASSERT_EQ (e.getHeight(), 604);

    const auto one = testplugin::paintPicture (e, "editor-default-x1", 1.0f);
    EXPECT_EQ (one.image.getWidth(), 1600);
    EXPECT_EQ (one.image.getHeight(), 604);
    const auto two = testplugin::paintPicture (e, "editor-default-x2", 2.0f);
    EXPECT_EQ (two.image.getWidth(), 3200);
    EXPECT_EQ (two.image.getHeight(), 1208);

    // LEAD is on at first: its lit brass face, light at the top and brass below.
    const auto lead = e.leadButton.getBounds().toFloat();
    const auto face = [&] (float y)
    { return Theme::laitonClair.interpolatedWith (Theme::laiton, (y - lead.getY() - 0.5f) / (lead.getHeight() - 1.0f)); };
    for (const float dy : { 4.0f, 19.0f, 33.0f })
    {
        const auto seen = two.at (lead.getX() + 6.0f, lead.getY() + dy);
        EXPECT_TRUE (testplugin::near (seen, face (lead.getY() + dy), 10)) << hexOf (seen) << " at " << dy;
    }

    // BYPASS is off: its coral LED, darkened, 14.5 from the left on the middle line.
    const auto bypass = e.bypassButton.getBounds().toFloat();
    const juce::Colour darkCoral (0xff441911);
    const auto led = two.at (bypass.getX() + 16.0f, bypass.getCentreY() + 1.0f);
    EXPECT_TRUE (testplugin::near (led, darkCoral, 8)) << hexOf (led);

    // MONO CHECK is off: a dark face without LED.
    const auto mono = e.monoButton.getBounds().toFloat();
    EXPECT_EQ (testplugin::nearest (two.at (mono.getX() + 14.5f, mono.getCentreY()), { Theme::laiton, Theme::fondControle, darkCoral }),
               Theme::fondControle);

    // The selected segment of "stereo" (SPREAD) is lit; MONO is not.
    const auto& stereo = e.switchAt (layout::stereoSwitch);
    const auto spread = stereo.segment (2).translated ((float) stereo.getX(), (float) stereo.getY());
    const auto monoSegment = stereo.segment (0).translated ((float) stereo.getX(), (float) stereo.getY());
    EXPECT_EQ (testplugin::nearest (two.at (spread.getX() + 3.0f, spread.getCentreY()), { Theme::laiton, Theme::fondControle }),
               Theme::laiton);
    EXPECT_EQ (testplugin::nearest (two.at (monoSegment.getX() + 3.0f, monoSegment.getCentreY()), { Theme::laiton, Theme::fondControle }),
               Theme::fondControle);
}

TEST (EditorPictures, CompactTweakingAndBoth)
{
    const struct
    {
        const char* name;
        bool compact, tweak;
        int voices;
        int height;
    } cases[] = {
        { "editor-compact", true, false, 1, 344 },
        { "editor-tweaking", false, true, 1, 904 },
        { "editor-compact-tweaking-one-double", true, true, 0, 644 },
    };
    for (const auto& c : cases)
    {
        EditorRig rig ([&] (VireluneProcessor& p)
                       {
                           snapshotState (p, 1.0, c.compact, c.tweak);
                           testplugin::setValue (p, "voices", (float) c.voices);
                       });
        auto& e = *rig.editor;
        EXPECT_EQ (e.getWidth(), 1600) << c.name;
        EXPECT_EQ (e.getHeight(), c.height) << c.name;
        const auto picture = testplugin::paintPicture (e, c.name, 1.0f);
        EXPECT_EQ (picture.image.getHeight(), c.height);

        // COMPACT shows the take number in the header: "01" in brass on the dark box.
        if (c.compact)
        {
            const auto box = e.takeDisplay.getBounds().toFloat();
            const int brass = picture.count (box.withTrimmedTop (14.0f).reduced (4.0f),
                                             [] (juce::Colour px) { return testplugin::near (px, Theme::laiton, 40); });
            EXPECT_GT (brass, 20) << c.name;
        }
    }
}

TEST (EditorState, SnapshotModeOpensAtItsScaleAndWritesNothingBack)
{
    EditorRig rig ([] (VireluneProcessor& p) { snapshotState (p, 1.2, true, false); });
    auto& e = *rig.editor;
    EXPECT_TRUE (e.snapshotMode);
    EXPECT_FALSE (e.fit);
    EXPECT_EQ (e.getWidth(), 1920);
    EXPECT_EQ (e.getHeight(), 413);
    EXPECT_EQ (e.sizeBox.getSelectedId(), 5); // 120%

    e.compactButton.triggerClick();
    testplugin::pumpMessages();
    EXPECT_FALSE (e.compact);
    EXPECT_EQ (e.getHeight(), 725);
    EXPECT_TRUE (rig.processor->stateProperty ("compact").isVoid());
}

// A stored scale the SIZE box could not give never makes an invisible or gigantic
// window: it is ignored.
TEST (EditorState, StoredScaleOutsideTheSizeRangeIsIgnored)
{
    const juce::var cases[] = { 0.0, -1.0, 1.0e9, std::nan (""), INFINITY, 0.59, 1.51, "big" };
    for (const auto& stored : cases)
    {
        EditorRig rig ([&] (VireluneProcessor& p) { p.setStateProperty ("snapScale", stored); });
        EXPECT_EQ (rig.editor->getWidth(), 1600) << stored.toString();
        EXPECT_EQ (rig.editor->getHeight(), 604) << stored.toString();
    }
    for (const double scale : { 0.6, 1.5 })
    {
        EditorRig rig ([&] (VireluneProcessor& p) { p.setStateProperty ("snapScale", scale); });
        EXPECT_EQ (rig.editor->getWidth(), juce::roundToInt (1600 * scale));
    }
}

TEST (EditorState, ModesComeBackFromTheState)
{
    EditorRig rig ([] (VireluneProcessor& p)
                   {
                       p.setStateProperty ("compact", true);
                       p.setStateProperty ("tweakOpen", "true");
                   });
    auto& e = *rig.editor;
    EXPECT_FALSE (e.snapshotMode);
    EXPECT_TRUE (e.compact);
    EXPECT_TRUE (e.tweakOpen);
    EXPECT_TRUE (e.compactButton.getToggleState());
    EXPECT_EQ (e.getHeight(), 644);
    EXPECT_EQ (e.sizeBox.getSelectedId(), 4); // 100%
    EXPECT_EQ (e.sizeBox.getNumItems(), 6);
    EXPECT_EQ (e.sizeBox.getTextWhenNothingSelected(), "SIZE");
}

// Hosts open and close the window again and again on one processor.
TEST (EditorState, OpensAndClosesRepeatedly)
{
    testplugin::EditorRig rig;
    for (int i = 0; i < 5; ++i)
    {
        rig.processor->editorBeingDeleted (rig.editor.get()); // as a host's wrapper does
        rig.editor.reset();
        rig.editor.reset (dynamic_cast<VireluneEditor*> (rig.processor->createEditorIfNeeded()));
        ASSERT_NE (rig.editor, nullptr);
        EXPECT_EQ (rig.processor->getActiveEditor(), rig.editor.get());
    }
}

} // namespace
