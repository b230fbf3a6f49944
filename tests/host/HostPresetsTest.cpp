// The factory presets and the saved state as hosts see them: the LV2 bundle's preset
// resources, the programs of the hosted plug-ins, and a state that goes out through a
// host's wrapper and comes back into a new instance.
#include "BuiltPlugins.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using testhost::loadBuilt;
using testhost::parameterNamed;

const juce::StringArray presetNames { "WIDE DOUBLE", "WARM DOUBLE", "TIGHT", "CHOIR", "SLAP", "AIRY" };

int programNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        if (plugin.getProgramName (i) == name)
            return i;
    return -1;
}

juce::StringArray sorted (juce::StringArray names)
{
    names.sort (false);
    return names;
}

// lv2info prints a plug-in's presets by their labels, one a line, under "Presets:".
TEST (Lv2Bundle, ListsTheSixPresets)
{
    testhost::Lv2Home home;
    const auto* previous = std::getenv ("LV2_PATH");
    const juce::String previousPath (previous != nullptr ? previous : "");
    setenv ("LV2_PATH", home.bundles().getFullPathName().toRawUTF8(), 1);

    juce::ChildProcess lv2info;
    const bool started = lv2info.start (juce::StringArray { "lv2info", VIRELUNE_LV2_URI });
    const auto output = started ? lv2info.readAllProcessOutput() : juce::String();

    if (previous != nullptr)
        setenv ("LV2_PATH", previousPath.toRawUTF8(), 1);
    else
        unsetenv ("LV2_PATH");
    ASSERT_TRUE (started) << "lv2info (lilv-utils) is needed";

    const auto lines = juce::StringArray::fromLines (output);
    int heading = -1;
    for (int i = 0; i < lines.size() && heading < 0; ++i)
        if (lines[i].trim() == "Presets:")
            heading = i;
    ASSERT_GE (heading, 0) << output;

    juce::StringArray listed;
    for (int i = heading + 1; i < lines.size() && lines[i].trim().isNotEmpty(); ++i)
        listed.add (lines[i].trim());
    EXPECT_EQ (sorted (listed), sorted (presetNames)) << output;
}

class HostedPresets : public ::testing::TestWithParam<const char*>
{
protected:
    bool isVst3() const { return juce::String (GetParam()) == "VST3"; }

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto plugin = loadBuilt (GetParam(), 48000.0, 512, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        if (plugin != nullptr)
            plugin->prepareToPlay (48000.0, 512);
        return plugin;
    }

    // What a running host does between a user's actions: one audio block (which hands
    // parameter and program changes to the plug-in) and its message loop (which hands
    // the plug-in's own changes back).
    void settle (juce::AudioPluginInstance& plugin)
    {
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        block.clear();
        plugin.processBlock (block, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    testhost::Lv2Home lv2Home;
};

TEST_P (HostedPresets, OffersTheSixPresetsAsPrograms)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getNumPrograms(), 6);

    juce::StringArray names;
    for (int i = 0; i < 6; ++i)
        names.add (plugin->getProgramName (i));
    if (isVst3())
        EXPECT_EQ (names, presetNames); // in program order
    else
        EXPECT_EQ (sorted (names), sorted (presetNames)); // in the host's order
}

// A host's choice of "SLAP" sets its values, which the host then shows, and leaves
// Input, outside the presets' scope, where the user put it.
TEST_P (HostedPresets, ChoosingAProgramLoadsThatPreset)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    const int slap = programNamed (*plugin, "SLAP");
    ASSERT_GE (slap, 0);

    parameterNamed (*plugin, "Input")->setValueNotifyingHost (0.625f); // +6 dB of -24..24
    settle (*plugin);
    plugin->setCurrentProgram (slap);
    settle (*plugin);

    EXPECT_EQ (plugin->getCurrentProgram(), slap);
    EXPECT_NEAR (parameterNamed (*plugin, "Input")->getValue(), 0.625f, 1e-6f);
    EXPECT_NEAR (parameterNamed (*plugin, "Width")->getValue(), 1.0f, 1e-6f);
    EXPECT_NEAR (parameterNamed (*plugin, "Timing")->getValue(), 45.0f / 80.0f, 1e-6f);
    if (isVst3()) // an LV2 host shows numbers
    {
        EXPECT_EQ (parameterNamed (*plugin, "Stereo")->getCurrentValueAsText(), "Pair");
        EXPECT_EQ (parameterNamed (*plugin, "Doubles")->getCurrentValueAsText(), "1");
        EXPECT_EQ (parameterNamed (*plugin, "Doubles Level")->getCurrentValueAsText(), "0.0 dB");
    }
}

// A session saved through the host's wrapper comes back in a new instance: the
// current program and the values a user changed after choosing it.
TEST_P (HostedPresets, StateSurvivesTheHost)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    const int choir = programNamed (*plugin, "CHOIR");
    ASSERT_GE (choir, 0);
    plugin->setCurrentProgram (choir);
    settle (*plugin);
    parameterNamed (*plugin, "Timing")->setValueNotifyingHost (0.25f);
    parameterNamed (*plugin, "Take")->setValueNotifyingHost (1.0f);
    settle (*plugin);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto restored = load();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    settle (*restored);

    EXPECT_NEAR (parameterNamed (*restored, "Timing")->getValue(), 0.25f, 1e-6f);
    EXPECT_NEAR (parameterNamed (*restored, "Take")->getValue(), 1.0f, 1e-6f);
    EXPECT_NEAR (parameterNamed (*restored, "Width")->getValue(), 1.0f, 1e-6f); // CHOIR's
    if (isVst3()) // LV2 has no current program: a preset is only state to apply
    {
        EXPECT_EQ (restored->getCurrentProgram(), choir);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPresets, ::testing::Values ("VST3", "LV2"));
} // namespace
