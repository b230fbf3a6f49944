// The finished window as people see it, after a few seconds of a sung voice: each
// screen tab, COMPACT and TWEAKING, at scale 1 and 2.
#include "editor/VireluneEditor.h"
#include "plugin_support/Pictures.h"
#include "plugin_support/TakeScreenRig.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A window opened in snapshot mode on a prepared processor, which then plays (and
// captures) three seconds of a voice; the screens have taken their data.
struct OpenWindow
{
    OpenWindow (int tab, bool compact, bool tweak)
    {
        auto& p = *rig.processor;
        p.setStateProperty ("snapScale", 1.0);
        p.setStateProperty ("snapCompact", compact);
        p.setStateProperty ("snapTweak", tweak);
        p.setStateProperty ("gfxTab", tab);
        editor.reset (dynamic_cast<VireluneEditor*> (p.createEditor()));

        EXPECT_TRUE (testplugin::captureSong (rig, 0.0, 3.0));
        editor->pitchView.timerCallback();
        editor->eqView.timerCallback();
        editor->stereoMeter.timerCallback();
        editor->takeView.update();
    }

    ~OpenWindow()
    {
        rig.processor->editorBeingDeleted (editor.get());
        editor.reset();
    }

    testplugin::ProcessorRig rig;
    std::unique_ptr<VireluneEditor> editor;
};

void paintAtOneAndTwo (VireluneEditor& editor, const juce::String& name)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        const auto picture = testplugin::paintPicture (editor, name + (scale == 1.0f ? "-x1" : "-x2"), scale);
        EXPECT_EQ (picture.image.getWidth(), juce::roundToInt (scale * (float) editor.getWidth())) << name;
        EXPECT_EQ (editor.canvas.background.getWidth(), juce::roundToInt (scale * 1600.0f)) << name;
    }
}
} // namespace

TEST (WindowPictures, EachScreenTab)
{
    const struct { int tab; const char* name; } tabs[] = { { 0, "window-scope" }, { 1, "window-takes" },
                                                           { 2, "window-eq" }, { 3, "window-learn" } };
    for (const auto& t : tabs)
    {
        OpenWindow window (t.tab, false, false);
        auto& e = *window.editor;
        const juce::Component* screens[] = { &e.pitchView, &e.takeView, &e.eqView, &e.learnView };
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (screens[i]->isVisible(), i == t.tab) << t.name << " " << i;
        paintAtOneAndTwo (e, t.name);
        if (t.tab == 1)
        {
            EXPECT_EQ (e.takeView.statusLine().text, "CAPTURED 00:03 FROM 00:00");
        }
    }
}

TEST (WindowPictures, CompactAndTweaking)
{
    {
        OpenWindow window (1, true, false);
        EXPECT_EQ (window.editor->getHeight(), 344);
        paintAtOneAndTwo (*window.editor, "window-compact");
    }
    {
        OpenWindow window (1, false, true);
        EXPECT_EQ (window.editor->getHeight(), 904);
        paintAtOneAndTwo (*window.editor, "window-tweaking");
    }
}
