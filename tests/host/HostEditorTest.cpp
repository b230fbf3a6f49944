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
        for (int i = 0; i < 10; ++i)
        {
            runBlocks (*plugin, 4);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }

        // The host sees the window at its design size.
        EXPECT_EQ (editor->getWidth(), 1600);
        EXPECT_EQ (editor->getHeight(), 604);
        EXPECT_TRUE (editor->isShowing());

        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditor, ::testing::Values ("VST3", "LV2"));
} // namespace
