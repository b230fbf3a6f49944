// The window's size from one opening to the next: the per-user preferences file, where
// it lives, what it reads and when it is written, the fit-to-screen scale, and the
// resizes that count as the user's choice.
#include "editor/EditorLayout.h"
#include "editor/WindowPrefs.h"
#include "plugin_support/EditorRig.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

namespace
{
using testplugin::EditorRig;
using testplugin::preferencesIn;
using testplugin::preferencesText;
using testplugin::pumpMessages;

// Waits until the resize that the window remembers half a second later is on disk.
void waitForSave (VireluneEditor& e)
{
    EXPECT_TRUE (testwait::until ("the window's size to be saved", [&] { return ! e.savePending; },
                                  [] { pumpMessages (10); }));
}

TEST (WindowPrefs, FileLivesWithTheUsersSettings)
{
    EditorRig rig ({}, testplugin::noPreferences);
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    EXPECT_EQ (windowprefs::prefsFile(), rig.preferencesFile());

    // Without XDG_CONFIG_HOME, or with one that is no absolute path: ~/.config.
    for (const char* value : { (const char*) nullptr, "", "relative/config" })
    {
        if (value == nullptr)
            unsetenv ("XDG_CONFIG_HOME");
        else
            setenv ("XDG_CONFIG_HOME", value, 1);
        EXPECT_EQ (windowprefs::prefsFile(), rig.home.getChildFile (".config/Korvane Studio/Virelune.settings"))
            << (value != nullptr ? value : "unset");
    }
    setenv ("XDG_CONFIG_HOME", configHome.toRawUTF8(), 1);

    const auto options = windowprefs::prefsOptions();
    EXPECT_EQ (options.millisecondsBeforeSaving, 0);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_FALSE (options.commonToAllUsers);
}

TEST (WindowPrefs, WritesItsThreeKeysAsText)
{
    EditorRig rig ({}, testplugin::noPreferences);
    const auto none = windowprefs::loadPrefs();
    EXPECT_EQ (none.scale, 1.0);
    EXPECT_TRUE (none.fit);
    EXPECT_FALSE (none.compact);
    EXPECT_FALSE (none.scaleStored);

    windowprefs::savePrefs ({ 0.85, false, true });
    const auto text = preferencesIn (rig.preferencesFile());
    EXPECT_EQ (text.at ("scale"), "0.85");
    EXPECT_EQ (text.at ("fit"), "0");
    EXPECT_EQ (text.at ("compact"), "1");

    const auto back = windowprefs::loadPrefs();
    EXPECT_EQ (back.scale, 0.85);
    EXPECT_FALSE (back.fit);
    EXPECT_TRUE (back.compact);
    EXPECT_TRUE (back.scaleStored);
}

// The file is the user's, and a hand or another program may have written anything
// into it: no stored scale makes an invisible or gigantic window.
TEST (WindowPrefs, UnusableValuesReadAsTheDefaults)
{
    const struct
    {
        const char* scale;
        double read;
    } scales[] = { { "nan", 1.0 }, { "0", 1.0 }, { "-1", 1.0 }, { "1e9", 1.0 }, { "inf", 1.0 }, { "big", 1.0 },
                   { "0.59", 1.0 }, { "1.51", 1.0 }, { "0.6", 0.6 }, { " 1.5 ", 1.5 }, { "0.9", 0.9 } };
    for (const auto& c : scales)
    {
        EditorRig rig ({}, preferencesText (c.scale, "junk", "junk"));
        const auto prefs = windowprefs::loadPrefs();
        EXPECT_EQ (prefs.scale, c.read) << c.scale;
        EXPECT_EQ (prefs.scaleStored, c.read != 1.0) << c.scale;
        EXPECT_TRUE (prefs.fit) << c.scale;
        EXPECT_FALSE (prefs.compact) << c.scale;
    }

    for (const char* stored : { "nan", "0", "1e9" })
    {
        EditorRig rig ({}, preferencesText (stored, "false"));
        EXPECT_FALSE (rig.editor->fit) << stored;
        EXPECT_EQ (rig.editor->getWidth(), 1600) << stored;
        EXPECT_EQ (rig.editor->getHeight(), 604) << stored;
    }
}

TEST (WindowPrefs, NothingIsWrittenUntilTheSizeIsChosenOrDragged)
{
    EditorRig rig ({}, testplugin::noPreferences);
    auto& e = *rig.editor;
    EXPECT_TRUE (e.fit);
    EXPECT_EQ (e.sizeBox.getSelectedId(), 1);

    testplugin::Mouse { e.tweakTab }.click ({ 100.0f, 15.0f });
    e.compactButton.triggerClick();
    pumpMessages (300);
    rig.processor->editorBeingDeleted (rig.editor.get());
    rig.editor.reset();
    EXPECT_FALSE (rig.preferencesFile().exists());
}

TEST (WindowPrefs, HandWrittenCompactSurvivesEveryWrite)
{
    EditorRig rig ({}, preferencesText ("1.0", "0", "1"));
    auto& e = *rig.editor;
    const auto compactStored = [&] { return preferencesIn (rig.preferencesFile())["compact"]; };

    e.sizeBox.setSelectedId (2, juce::sendNotificationSync); // "80%"
    EXPECT_EQ (preferencesIn (rig.preferencesFile())["scale"], "0.8");
    EXPECT_EQ (compactStored(), "1");

    e.setSize (1440, 544); // as the corner or the host would
    waitForSave (e);
    EXPECT_EQ (preferencesIn (rig.preferencesFile())["scale"], "0.9");
    EXPECT_EQ (compactStored(), "1");

    // The window's own COMPACT mode lives in the plug-in state, not in the file.
    e.compactButton.triggerClick();
    pumpMessages();
    EXPECT_TRUE (e.compact);
    e.sizeBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (preferencesIn (rig.preferencesFile())["fit"], "1");
    EXPECT_EQ (compactStored(), "1");
}

// A picture of the window for a project (the state holds "snapScale") changes nothing
// that the user keeps: not the file, not the modes in the state.
TEST (WindowPrefs, SnapshotModeWritesNothing)
{
    EditorRig rig ([] (VireluneProcessor& p) { p.setStateProperty ("snapScale", 1.0); }, testplugin::noPreferences);
    auto& e = *rig.editor;
    ASSERT_TRUE (e.snapshotMode);

    e.sizeBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (e.getWidth(), 1280);
    e.setSize (1440, 544);
    EXPECT_FALSE (e.savePending);
    testplugin::Mouse { e.tweakTab }.click ({ 100.0f, 15.0f });
    e.compactButton.triggerClick();
    pumpMessages (700);
    EXPECT_TRUE (e.tweakOpen);
    EXPECT_TRUE (e.compact);
    rig.processor->editorBeingDeleted (rig.editor.get());
    rig.editor.reset();

    EXPECT_FALSE (rig.preferencesFile().exists());
    EXPECT_TRUE (rig.processor->stateProperty ("compact").isVoid());
    EXPECT_TRUE (rig.processor->stateProperty ("tweakOpen").isVoid());
}

// A drag that has not rested for half a second yet is kept when the window closes or
// changes its mode.
TEST (WindowPrefs, PendingDragIsWrittenOnCloseAndOnAChangeOfMode)
{
    {
        EditorRig rig;
        rig.editor->setSize (1440, 544);
        ASSERT_TRUE (rig.editor->savePending);
        rig.processor->editorBeingDeleted (rig.editor.get());
        rig.editor.reset();
        const auto stored = preferencesIn (rig.preferencesFile());
        EXPECT_EQ (stored.at ("scale"), "0.9");
        EXPECT_EQ (stored.at ("fit"), "0");
    }
    {
        EditorRig rig;
        rig.editor->setSize (1280, 483);
        testplugin::Mouse { rig.editor->tweakTab }.click ({ 100.0f, 15.0f });
        EXPECT_FALSE (rig.editor->savePending);
        EXPECT_EQ (preferencesIn (rig.preferencesFile()).at ("scale"), "0.8");
        EXPECT_EQ (rig.editor->getWidth(), 1280); // the scale still fits with the panel open
        EXPECT_EQ (rig.editor->getHeight(), 723);
    }
}

// Every read opens the file afresh: windows of two instances open at once see each
// other's last save.
TEST (WindowPrefs, TwoWindowsOpenAtOnceSeeEachOthersSaves)
{
    EditorRig rig ({}, testplugin::noPreferences);
    VireluneProcessor second;
    std::unique_ptr<VireluneEditor> other (dynamic_cast<VireluneEditor*> (second.createEditor()));
    EXPECT_TRUE (other->fit);

    rig.editor->sizeBox.setSelectedId (2, juce::sendNotificationSync); // "80%"
    const auto saved = rig.preferencesFile().getLastModificationTime();

    // The other window, dragged to the same size, finds it saved already: no write.
    other->setSize (1280, 483);
    waitForSave (*other);
    EXPECT_EQ (rig.preferencesFile().getLastModificationTime(), saved);

    // Dragged elsewhere, it writes; a third window opens at what the last one saved.
    other->setSize (1440, 544);
    waitForSave (*other);
    EXPECT_EQ (preferencesIn (rig.preferencesFile()).at ("scale"), "0.9");
    VireluneProcessor third;
    std::unique_ptr<VireluneEditor> opened (dynamic_cast<VireluneEditor*> (third.createEditor()));
    EXPECT_EQ (opened->getWidth(), 1440);
    EXPECT_EQ (opened->sizeBox.getText(), "90%");

    third.editorBeingDeleted (opened.get());
    opened.reset();
    second.editorBeingDeleted (other.get());
    other.reset();
}

TEST (WindowScaling, FitScaleFollowsTheUserAreaInStepsOfATwentieth)
{
    const struct
    {
        int width, height;
        bool compact, tweak;
        double scale;
    } cases[] = {
        { 1440, 875, false, false, 0.85 }, // min (0.885, 1.333)
        { 1440, 875, false, true, 0.85 },  // min (0.885, 0.8905)
        { 1000, 700, false, false, 0.6 },  // floor
        { 3840, 2160, false, false, 1.5 }, // ceiling
        { 1920, 1080, false, false, 1.15 },
        { 1920, 1080, false, true, 1.1 },
        { 1920, 1080, true, false, 1.15 },
        { 1864, 2000, false, false, 1.15 }, // exactly 1.15 wide: not lost to rounding
        { 1366, 768, false, false, 0.8 },   // the screen assumed when none is known
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (editorlayout::fitScale ({ 0, 0, c.width, c.height }, editorlayout::designHeight (c.compact, c.tweak)),
                          c.scale)
            << c.width << " x " << c.height << (c.tweak ? " tweaking" : "") << (c.compact ? " compact" : "");
}

TEST (WindowScaling, SizeBoxShowsTheStepOfTheWidth)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const std::pair<int, const char*> cases[] = { { 1280, "80%" }, { 1440, "90%" }, { 1600, "100%" }, { 1617, "100%" },
                                                  { 1920, "120%" }, { 2400, "150%" }, { 1700, "" }, { 1618, "" } };
    for (const auto& [width, text] : cases)
    {
        e.setSize (width, juce::roundToInt (width * 604 / 1600.0));
        EXPECT_EQ (e.sizeBox.getText(), text) << width;
        EXPECT_EQ (e.canvas.getTransform(), juce::AffineTransform::scale ((float) width / 1600.0f)) << width;
    }
}

// Hosts and window managers answer the editor's own resizes late, with the size they
// still had or a pixel off: FIT SCREEN stays on and nothing is saved. A resize to any
// other size is the user's.
TEST (WindowScaling, LateAnswersToTheEditorsOwnResizesAreNoChoice)
{
    EditorRig rig ({}, testplugin::noPreferences);
    auto& e = *rig.editor;
    ASSERT_TRUE (e.fit);
    const auto open = e.getBounds();

    e.compactButton.triggerClick();
    pumpMessages();
    ASSERT_TRUE (e.compact);
    const auto compact = e.getBounds();

    for (const auto& answer : { open, open.withWidth (open.getWidth() + 1), compact.withHeight (compact.getHeight() - 1) })
    {
        e.setBounds (answer);
        EXPECT_TRUE (e.fit) << answer.toString();
        EXPECT_FALSE (e.savePending) << answer.toString();
        EXPECT_EQ (e.sizeBox.getText(), "FIT SCREEN") << answer.toString();
    }

    e.setSize (compact.getWidth() - 2, compact.getHeight());
    EXPECT_FALSE (e.fit);
    EXPECT_TRUE (e.savePending);
}

} // namespace
