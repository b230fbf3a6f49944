// Opens the built plug-ins' own window as a host does: the editor is made, shown in a
// window of its own on the display and closed again, while audio runs.
#include "BuiltPlugins.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
class HostedEditor : public ::testing::TestWithParam<const char*>
{
protected:
    // Where the window keeps its size for the user.
    juce::File preferences() const { return lv2Home.configHome().getChildFile ("Korvane Studio/Virelune.settings"); }

    testhost::Lv2Home lv2Home;
};

void runBlocks (juce::AudioPluginInstance& plugin, int count)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < count; ++i)
    {
        buffer.clear();
        for (int s = 0; s < 512; ++s)
            buffer.setSample (0, s, 0.2f * std::sin (0.05f * (float) (i * 512 + s)));
        plugin.processBlock (buffer, midi);
    }
}

// The first opening fits the screen. Hosts answer the editor's size, some of them a
// pixel off after their own rounding (the VST3 host here does, on the small screen the
// test runs on): that is no choice of the user's, so nothing is saved. The next
// opening finds what the user chose.
TEST_P (HostedEditor, OpensShowsAndClosesItsWindow)
{
    juce::String error;
    auto plugin = testhost::loadBuilt (GetParam(), 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (48000.0, 512);
    EXPECT_TRUE (plugin->hasEditor());

    for (int opening = 0; opening < 2; ++opening)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        for (int i = 0; i < 40; ++i) // longer than the half second after which a resize is saved
        {
            runBlocks (*plugin, 4);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }
        EXPECT_TRUE (editor->isShowing());

        if (opening == 0)
        {
            EXPECT_FALSE (preferences().exists()) << "the host's answer was saved as the user's size";

            // The user picks the smallest size, which fits any virtual screen.
            preferences().getParentDirectory().createDirectory();
            preferences().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                           "  <VALUE name=\"scale\" val=\"0.6\"/>\n  <VALUE name=\"fit\" val=\"0\"/>\n"
                                           "</PROPERTIES>\n");
        }
        else
        {
            EXPECT_EQ (editor->getWidth(), 960);
            EXPECT_NEAR (editor->getHeight(), 362, 1);
        }

        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditor, ::testing::Values ("VST3", "LV2"));
} // namespace
