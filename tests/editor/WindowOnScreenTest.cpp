// The window in a real window on a 1920 x 1080 screen, with a window manager, as a
// host shows it: its sizes at FIT SCREEN and in each mode, the SIZE box, a drag of the
// corner, a host's resize, the preferences file that remembers the size, and the EQ
// screen that opens under the mouse with the Tweaking panel.
#include "plugin_support/EditorRig.h"
#include "plugin_support/Pictures.h"
#include "plugin_support/WindowManager.h"
#include "support/Waiting.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

namespace
{
using testplugin::EditorRig;
using testplugin::hexOf;
using testplugin::pumpMessages;

class WindowOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const auto why = testplugin::realWindowUnavailable(); ! why.empty())
            GTEST_SKIP() << why;
        const auto* screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        if (screen == nullptr || screen->userArea != juce::Rectangle<int> (0, 0, 1920, 1080))
            GTEST_SKIP() << "the sizes here are those of a 1920 x 1080 screen";
    }
};

// Waits, delivering the display's events, until `done` (false, with a failure said,
// when the tests' patience runs out first).
template <typename Done>
bool waitFor (Done done)
{
    return testwait::until ("the window to get where the test waits for it", done, [] { pumpMessages (10); });
}

// The editor in a window of its own, as a host's plug-in window holds it.
void showOnScreen (VireluneEditor& e)
{
    juce::Desktop::setMousePosition ({ 1910, 1075 }); // off the window, until a test wants it on
    e.setTopLeftPosition (40, 40);
    e.addToDesktop (0);
    e.setVisible (true);
    ASSERT_TRUE (waitFor ([&] { return e.isShowing() && e.getPeer() != nullptr; }));
    pumpMessages (200); // the window manager's placing
}

juce::Point<float> onWindow (VireluneEditor& e, juce::Point<float> design)
{
    return e.getLocalPoint (&e.canvas, design);
}

// BYPASS is off in a new instance: its darkened coral LED, wherever the scale puts it.
void expectBypassLed (VireluneEditor& e, const testplugin::Picture& picture)
{
    const auto bypass = e.bypassButton.getBounds().toFloat();
    const auto led = picture.at (onWindow (e, { bypass.getX() + 16.0f, bypass.getCentreY() + 1.0f }));
    EXPECT_TRUE (testplugin::near (led, juce::Colour (0xff441911), 12)) << hexOf (led);
}

juce::ResizableCornerComponent* cornerOf (VireluneEditor& e)
{
    for (auto* child : e.getChildren())
        if (auto* corner = dynamic_cast<juce::ResizableCornerComponent*> (child))
            return corner;
    return nullptr;
}

TEST_F (WindowOnScreen, OpensAtFitScreenInEachModeAndWritesNothing)
{
    EditorRig rig ({}, testplugin::noPreferences);
    auto& e = *rig.editor;
    showOnScreen (e);

    EXPECT_TRUE (e.fit);
    EXPECT_EQ (e.getWidth(), 1840);
    EXPECT_EQ (e.getHeight(), 695);
    EXPECT_EQ (e.sizeBox.getSelectedId(), 1);
    EXPECT_EQ (e.sizeBox.getText(), "FIT SCREEN");
    expectBypassLed (e, testplugin::paintPicture (e, "window-fit-screen-1920x1080", 1.0f));

    testplugin::Mouse tweakBar { e.tweakTab };
    tweakBar.click ({ 100.0f, 15.0f });
    EXPECT_EQ (e.getWidth(), 1760);
    EXPECT_EQ (e.getHeight(), 994);
    EXPECT_EQ (e.sizeBox.getSelectedId(), 1);
    expectBypassLed (e, testplugin::paintPicture (e, "window-fit-screen-tweaking", 1.0f));
    tweakBar.click ({ 100.0f, 15.0f });
    EXPECT_EQ (e.getWidth(), 1840);
    EXPECT_EQ (e.getHeight(), 695);

    // A busy window manager may still be answering the sizes before: the window comes
    // to the mode's size once it has answered them all, in order.
    e.compactButton.triggerClick(); // the click comes as a message
    pumpMessages();
    EXPECT_TRUE (e.compact);
    EXPECT_TRUE (waitFor ([&] { return e.getWidth() == 1840 && e.getHeight() == 396; })) << e.getBounds().toString();
    e.compactButton.triggerClick();
    pumpMessages();
    EXPECT_FALSE (e.compact);
    EXPECT_TRUE (waitFor ([&] { return e.getWidth() == 1840 && e.getHeight() == 695; })) << e.getBounds().toString();

    // The modes and the window manager's own events are no choice of size.
    pumpMessages (700);
    EXPECT_TRUE (e.fit);
    EXPECT_FALSE (rig.preferencesFile().exists());
}

TEST_F (WindowOnScreen, SizeChoicesAreWrittenAtOnce)
{
    EditorRig rig ({}, testplugin::noPreferences);
    auto& e = *rig.editor;
    showOnScreen (e);

    e.sizeBox.setSelectedId (5, juce::sendNotificationSync); // "120%"
    EXPECT_EQ (e.getWidth(), 1920);
    EXPECT_EQ (e.getHeight(), 725);
    EXPECT_FALSE (e.fit);
    auto stored = testplugin::preferencesIn (rig.preferencesFile());
    EXPECT_EQ (stored["scale"].getDoubleValue(), 1.2);
    EXPECT_EQ (stored["fit"], "0");
    EXPECT_EQ (stored["compact"], "0");

    e.sizeBox.setSelectedId (1, juce::sendNotificationSync); // FIT SCREEN
    EXPECT_EQ (e.getWidth(), 1840);
    EXPECT_TRUE (e.fit);
    stored = testplugin::preferencesIn (rig.preferencesFile());
    EXPECT_EQ (stored["scale"].getDoubleValue(), 1.15);
    EXPECT_EQ (stored["fit"], "1");

    // The window manager's answers to the new sizes are no drag.
    pumpMessages (700);
    EXPECT_TRUE (e.fit);
    EXPECT_EQ (testplugin::preferencesIn (rig.preferencesFile())["fit"], "1");
}

// Opening the Tweaking panel keeps a chosen size that still fits the screen and
// shrinks one that no longer does (1.10 fits the 904-high design here).
TEST_F (WindowOnScreen, TweakingPanelShrinksOnlyASizeThatNoLongerFits)
{
    EditorRig rig ({}, testplugin::noPreferences);
    auto& e = *rig.editor;
    showOnScreen (e);

    const struct
    {
        int id;
        int width, height;
    } cases[] = { { 4, 1600, 904 }, { 5, 1760, 994 }, { 2, 1280, 723 } }; // 100%, 120%, 80%
    for (const auto& c : cases)
    {
        e.sizeBox.setSelectedId (c.id, juce::sendNotificationSync);
        testplugin::Mouse { e.tweakTab }.click ({ 100.0f, 15.0f });
        EXPECT_EQ (e.getWidth(), c.width) << c.id;
        EXPECT_EQ (e.getHeight(), c.height) << c.id;
        testplugin::Mouse { e.tweakTab }.click ({ 100.0f, 15.0f });
    }
    EXPECT_FALSE (e.fit);
}

// The corner drag: the SIZE box follows at once, the file half a second after the
// last step, once.
TEST_F (WindowOnScreen, DragOfTheCornerIsRememberedOnceItRests)
{
    EditorRig rig ({}, testplugin::noPreferences);
    auto& e = *rig.editor;
    showOnScreen (e);
    auto* corner = cornerOf (e);
    ASSERT_NE (corner, nullptr);

    testplugin::Mouse mouse { *corner };
    mouse.drag ({ 8.0f, 8.0f }, { 8.0f - 400.0f, 8.0f - 160.0f }, 10); // the width leads, the height follows
    EXPECT_EQ (e.getWidth(), 1440);
    EXPECT_EQ (e.getHeight(), 544);
    EXPECT_FALSE (e.fit);
    EXPECT_EQ (e.sizeBox.getText(), "90%");
    // Left for the timer, which writes once the window has rested: not written by the drag.
    EXPECT_TRUE (e.savePending);
    EXPECT_FALSE (rig.preferencesFile().exists());

    ASSERT_TRUE (waitFor ([&] { return rig.preferencesFile().exists(); }));
    EXPECT_FALSE (e.savePending);
    const auto stored = testplugin::preferencesIn (rig.preferencesFile());
    EXPECT_EQ (stored.at ("scale").getDoubleValue(), 0.9);
    EXPECT_EQ (stored.at ("fit"), "0");

    rig.preferencesFile().deleteFile();
    pumpMessages (700);
    EXPECT_FALSE (rig.preferencesFile().exists()) << "written more than once";

    const auto picture = testplugin::paintPicture (e, "window-dragged-to-90", 1.0f);
    EXPECT_EQ (picture.image.getWidth(), 1440);
    expectBypassLed (e, picture);
}

// Dragging back to the size the window opened at is a choice like any other: it is
// remembered, and the next window opens at it.
TEST_F (WindowOnScreen, DragBackToTheOpeningSizeIsRemembered)
{
    EditorRig rig; // the preferences ask for 100 %
    showOnScreen (*rig.editor);
    ASSERT_EQ (rig.editor->getWidth(), 1600);
    const auto storedScale = [&] { return testplugin::preferencesIn (rig.preferencesFile())["scale"].getDoubleValue(); };

    // The fixed aspect ratio lets the width lead when the height moves less than it.
    const struct
    {
        juce::Point<float> by;
        int width, height;
        const char* shown;
        double stored;
    } drags[] = { { { -160.0f, -70.0f }, 1440, 544, "90%", 0.9 }, { { 160.0f, 50.0f }, 1600, 604, "100%", 1.0 } };
    for (const auto& d : drags)
    {
        auto& e = *rig.editor;
        auto* corner = cornerOf (e);
        ASSERT_NE (corner, nullptr);
        testplugin::Mouse { *corner }.drag ({ 8.0f, 8.0f }, juce::Point<float> (8.0f, 8.0f) + d.by, 10);
        EXPECT_EQ (e.getWidth(), d.width) << d.shown;
        EXPECT_EQ (e.getHeight(), d.height) << d.shown;
        EXPECT_EQ (e.sizeBox.getText(), d.shown);
        EXPECT_TRUE (waitFor ([&] { return storedScale() == d.stored; })) << d.shown << ": stored " << storedScale();
        EXPECT_EQ (testplugin::preferencesIn (rig.preferencesFile())["fit"], "0") << d.shown;
    }

    // The next window of the plug-in.
    rig.processor->editorBeingDeleted (rig.editor.get());
    rig.editor.reset();
    rig.editor.reset (dynamic_cast<VireluneEditor*> (rig.processor->createEditor()));
    ASSERT_NE (rig.editor, nullptr);
    showOnScreen (*rig.editor);
    EXPECT_EQ (rig.editor->getWidth(), 1600);
    EXPECT_EQ (rig.editor->getHeight(), 604);
    EXPECT_EQ (rig.editor->sizeBox.getText(), "100%");
}

// A host that sets the window a pixel off the size the editor asked for, after its own
// rounding, has not resized it; a host that really resizes it has.
TEST_F (WindowOnScreen, HostResizeAPixelOffIsNoChoiceOfSize)
{
    EditorRig rig ({}, testplugin::noPreferences);
    auto& e = *rig.editor;
    showOnScreen (e);
    auto* window = e.getPeer()->getNativeHandle();

    testplugin::resizeFromOutside (window, 1841, 695);
    ASSERT_TRUE (waitFor ([&] { return e.getWidth() == 1841; }));
    pumpMessages (700);
    EXPECT_TRUE (e.fit);
    EXPECT_EQ (e.sizeBox.getSelectedId(), 1);
    EXPECT_FALSE (rig.preferencesFile().exists());

    testplugin::resizeFromOutside (window, 1600, 604);
    ASSERT_TRUE (waitFor ([&] { return e.getWidth() == 1600; }));
    EXPECT_FALSE (e.fit);
    EXPECT_EQ (e.sizeBox.getText(), "100%");
    ASSERT_TRUE (waitFor ([&] { return rig.preferencesFile().exists(); }));
    EXPECT_EQ (testplugin::preferencesIn (rig.preferencesFile())["scale"].getDoubleValue(), 1.0);
}

// Opening the Tweaking panel with the mouse where its EQ & FILTERS plate lands shows
// the EQ screen until the next change of mode gives the tab back.
TEST_F (WindowOnScreen, TweakingPanelOpenedUnderTheMouseShowsTheEqScreenForAWhile)
{
    EditorRig rig ({}, testplugin::noPreferences);
    auto& e = *rig.editor;
    showOnScreen (e);
    ASSERT_EQ (e.screenTabs.current, ScreenTab::takes);

    const struct
    {
        float designX;
        bool eq;
    } cases[] = { { 300.0f, false }, { 1300.0f, true } };
    for (const auto& c : cases)
    {
        // On the TWEAKING bar, which the click opens; at the smaller scale that follows,
        // the same place on the screen is the top of the Tweaking panel.
        const auto bar = e.tweakTab.getBounds().toFloat();
        juce::Desktop::setMousePosition (e.localPointToGlobal (onWindow (e, { c.designX, bar.getCentreY() })).roundToInt());
        pumpMessages (100);

        testplugin::Mouse { e.tweakTab }.click ({ c.designX - bar.getX(), 15.0f });
        ASSERT_TRUE (e.tweakOpen);
        EXPECT_EQ (e.screenTabs.current, c.eq ? ScreenTab::eq : ScreenTab::takes) << c.designX;
        EXPECT_EQ (e.eqView.isVisible(), c.eq);
        EXPECT_EQ (e.takeView.isVisible(), ! c.eq);
        EXPECT_EQ (e.savedTab, c.eq ? ScreenTab::takes : -1);

        testplugin::Mouse { e.tweakTab }.click ({ c.designX - bar.getX(), 15.0f });
        EXPECT_FALSE (e.tweakOpen);
        EXPECT_EQ (e.screenTabs.current, ScreenTab::takes);
        EXPECT_TRUE (e.takeView.isVisible());
        EXPECT_EQ (e.savedTab, -1);
    }
}

} // namespace
