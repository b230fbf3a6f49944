// EXPORT from the TAKES screen, end to end: the menu's result and the chosen folder go
// through the steps the real menu and chooser call, the export runs on its thread, and
// the status line follows it.
#include "plugin_support/EditorRig.h"
#include "plugin_support/TakeScreenRig.h"
#include "support/Waiting.h"
#include "takes/TakesFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
using testplugin::TakeScreenRig;
using testtakes::TempFolder;
using Safe = juce::Component::SafePointer<TakeView>;

// Polls the status line until the export ends; the distinct lines seen, in order.
juce::StringArray followExport (TakeView& view, VireluneProcessor& processor)
{
    juce::StringArray seen;
    const auto note = [&]
    {
        const auto line = view.statusLine().text;
        if (seen.isEmpty() || seen[seen.size() - 1] != line)
            seen.add (line);
    };
    note();
    if (testwait::until ("the export to end", [&]
                         {
                             note();
                             return ! processor.exporter.state().running.load();
                         }))
        note();
    return seen;
}

// Makes the folder chooser record its openings instead of showing a dialog.
struct ChooserLog
{
    explicit ChooserLog (TakeView& view)
    {
        view.chooseFolder = [this] { ++opened; };
    }
    int opened = 0;
};
} // namespace

TEST (TakeViewExport, TwoMarkedTakesInMixAndEachWriteSixFiles)
{
    TakeScreenRig s;
    ChooserLog chooser (s.view);
    ASSERT_TRUE (s.capture (1.0, 2.0));
    s.processor.markedTakes.store ((1 << 8) | (1 << 1));

    TakeView::menuChosen (&s.view, 0);
    EXPECT_EQ (chooser.opened, 0) << "a dismissed menu does nothing";
    TakeView::menuChosen (&s.view, 3);
    EXPECT_EQ (chooser.opened, 1);
    EXPECT_EQ (s.view.exportMode, TakeExporter::Mode::mixAndEach);

    // A cancelled chooser changes nothing.
    s.view.message = "CANNOT USE THAT FOLDER";
    TakeView::folderChosen (&s.view, juce::File());
    EXPECT_EQ (s.view.message, "CANNOT USE THAT FOLDER");
    EXPECT_FALSE (s.processor.exporter.state().running.load());

    TempFolder temp;
    TakeView::folderChosen (&s.view, temp.folder);
    EXPECT_TRUE (s.view.message.isEmpty());
    ASSERT_TRUE (s.processor.exporter.state().running.load());

    // While it runs, CLEAR does nothing and a second folder is refused.
    TakeView::folderChosen (&s.view, temp.folder);
    EXPECT_EQ (s.view.message, "AN EXPORT IS ALREADY RUNNING");
    s.view.message = {};

    const auto seen = followExport (s.view, s.processor);
    const juce::StringArray expected { "EXPORT STARTED", "EXPORTING TAKE 02 (1/6)", "EXPORTING TAKE 02 (2/6)",
                                       "EXPORTING TAKE 02 (3/6)", "EXPORTING TAKE 09 (4/6)", "EXPORTING TAKE 09 (5/6)",
                                       "EXPORTING TAKE 09 (6/6)", "EXPORTED 6 FILES TO VOCAL DOUBLES" };
    // Every line seen is one of these, in this order, ending with the last.
    int next = 0;
    for (const auto& line : seen)
    {
        const int at = expected.indexOf (line);
        ASSERT_GE (at, next) << line << " in " << seen.joinIntoString (" | ");
        next = at + 1;
    }
    EXPECT_EQ (seen[seen.size() - 1], expected[expected.size() - 1]);
    EXPECT_GE (seen.size(), 3) << seen.joinIntoString (" | ");

    EXPECT_EQ (temp.names(), (juce::StringArray { "Virelune_take02_double1.wav", "Virelune_take02_double2.wav",
                                                  "Virelune_take02_mix.wav", "Virelune_take09_double1.wav",
                                                  "Virelune_take09_double2.wav", "Virelune_take09_mix.wav" }));
    const auto wav = testtakes::readWav (temp.folder.getChildFile ("Virelune_take09_mix.wav"));
    EXPECT_TRUE (wav.ok);
    EXPECT_EQ (wav.frames, 3 * 48000) << "from song position 0, with its lead-in";
    EXPECT_EQ (s.processor.markedTakes.load(), (1 << 8) | (1 << 1)) << "the marks stay";

    // The outcome stays on the line for 12 s from when a tick saw it.
    s.view.update();
    s.view.lastStatusTime -= TakeView::statusShowMs;
    EXPECT_EQ (s.view.statusLine().text, "CAPTURED 00:02 FROM 00:01");
}

TEST (TakeViewExport, NothingMarkedExportsTheCurrentTake)
{
    TakeScreenRig s;
    ChooserLog chooser (s.view);
    ASSERT_TRUE (s.capture (0.0, 1.0));
    s.rig.set (virelune::ids::take, 7.0f);
    s.rig.set (virelune::ids::voices, 0.0f);

    TempFolder temp ("Takes");
    TakeView::menuChosen (&s.view, 1);
    TakeView::folderChosen (&s.view, temp.folder);
    const auto seen = followExport (s.view, s.processor);
    EXPECT_EQ (seen[seen.size() - 1], "EXPORTED 1 FILE TO TAKES");
    EXPECT_EQ (temp.names(), juce::StringArray { "Virelune_take07_double1.wav" });
}

TEST (TakeViewExport, RefusalsSayWhy)
{
    TakeScreenRig s;
    ChooserLog chooser (s.view);
    TempFolder temp;
    TakeView::menuChosen (&s.view, 2);

    TakeView::folderChosen (&s.view, temp.folder);
    EXPECT_EQ (s.view.message, "NOTHING CAPTURED: ARM REC, PLAY THE SONG, THEN EXPORT");

    ASSERT_TRUE (s.capture (0.0, 1.0));
    const auto aFile = temp.folder.getChildFile ("notes.txt");
    ASSERT_TRUE (aFile.replaceWithText ("x"));
    TakeView::folderChosen (&s.view, aFile);
    EXPECT_EQ (s.view.message, "CANNOT USE THAT FOLDER");
    EXPECT_FALSE (s.processor.exporter.state().running.load());

    // A folder that does not exist yet is made.
    const auto fresh = temp.folder.getChildFile ("New Folder");
    TakeView::folderChosen (&s.view, fresh);
    EXPECT_TRUE (s.view.message.isEmpty());
    EXPECT_TRUE (fresh.isDirectory());
    followExport (s.view, s.processor);
    EXPECT_EQ (fresh.findChildFiles (juce::File::findFiles, false).size(), 2);
}

// The exporter gets the rate from the snapshot it gets the audio from. A capture whose
// rate the plug-in does not serve writes nothing (no dry voice in a file labelled
// 0 Hz), and the line says why.
TEST (TakeViewExport, ARateNotServedWritesNothingAndSaysWhy)
{
    TakeScreenRig s;
    ChooserLog chooser (s.view);
    ASSERT_TRUE (s.capture (0.0, 1.0));
    s.processor.capture.state().sampleRate.store (0.0);

    TempFolder temp;
    TakeView::menuChosen (&s.view, 1);
    TakeView::folderChosen (&s.view, temp.folder);
    ASSERT_TRUE (testtakes::awaitExport (s.processor.exporter));
    EXPECT_EQ (s.view.statusLine().text, "NOT EXPORTED: 0 HZ IS OUTSIDE 8 TO 768 KHZ");
    EXPECT_TRUE (temp.names().isEmpty()) << temp.names().joinIntoString (" ");
}

TEST (TakeViewExport, ACaptureLongerThanASnapshotSaysWhatIsExported)
{
    TakeScreenRig s;
    ChooserLog chooser (s.view);
    ASSERT_TRUE (s.capture (0.0, 1.0));
    ASSERT_TRUE (s.capture (1000.0, 1.0));

    const auto menu = s.view.exportMenu();
    juce::StringArray headers;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().isSectionHeader)
            headers.add (it.getItem().text);
    const juce::String note = "THE CAPTURE SPANS 16:41: ONLY ITS LAST 15:00 ARE EXPORTED";
    EXPECT_EQ (headers, (juce::StringArray { "EXPORT CURRENT TAKE", note }));

    TempFolder temp;
    TakeView::menuChosen (&s.view, 1);
    TakeView::folderChosen (&s.view, temp.folder);
    ASSERT_TRUE (s.view.message.isEmpty()) << s.view.message;
    ASSERT_TRUE (s.processor.exporter.state().running.load());
    const auto line = s.view.statusLine().text;
    EXPECT_TRUE (line.startsWith ("EXPORT")) << line;
    EXPECT_TRUE (line.endsWith ("\n" + note)) << line;
    // The processor goes now and cancels the export.
}

TEST (TakeViewExport, TheScreenClosedMeanwhileGetsNoCallback)
{
    TakeScreenRig s;
    ASSERT_TRUE (s.capture (0.0, 2.0));
    TempFolder temp;

    auto view = std::make_unique<TakeView> (s.processor);
    view->setSize (TakeScreenRig::width, TakeScreenRig::height);
    view->chooseFolder = [] {};
    Safe safe (view.get());
    TakeView::menuChosen (safe, 3);
    TakeView::folderChosen (safe, temp.folder);
    ASSERT_TRUE (s.processor.exporter.state().running.load());

    view.reset(); // the window closes while the export runs
    EXPECT_EQ (safe.getComponent(), nullptr);
    TakeView::menuChosen (safe, 3);
    TakeView::folderChosen (safe, temp.folder);

    ASSERT_TRUE (testtakes::awaitExport (s.processor.exporter));
    testplugin::pumpMessages();
    EXPECT_EQ (s.processor.exporter.getStatus(), "EXPORTED 3 FILES TO VOCAL DOUBLES");
}

// The same with the whole window: closing it while the export runs leaves the export
// to finish on its own, and nothing calls back into the closed screens.
TEST (TakeViewExport, TheWindowClosedDuringAnExport)
{
    testplugin::EditorRig rig;
    auto& processor = *rig.processor;
    processor.capture.toggleArmed();
    ASSERT_TRUE (testtakes::feedPaced (processor.capture, 0, 96000,
                                       [] (std::int64_t t) { return 0.3f * std::sin (0.02f * (float) t); }));
    ASSERT_TRUE (testtakes::drain (processor.capture));
    TempFolder temp;

    auto& view = rig.editor->takeView;
    view.chooseFolder = [] {};
    Safe safe (&view);
    TakeView::menuChosen (safe, 1);
    TakeView::folderChosen (safe, temp.folder);
    ASSERT_TRUE (processor.exporter.state().running.load());

    processor.editorBeingDeleted (rig.editor.get());
    rig.editor.reset();
    TakeView::menuChosen (safe, 2);
    TakeView::folderChosen (safe, temp.folder);
    testplugin::pumpMessages (50);

    ASSERT_TRUE (testtakes::awaitExport (processor.exporter));
    EXPECT_EQ (processor.exporter.getStatus(), "EXPORTED 1 FILE TO VOCAL DOUBLES");
}
