// Loads the built VST3 and LV2 through the framework's plug-in hosting, as a DAW
// does, and checks what a host sees: parameters, latency, tail, layouts and audio.
#include "BareDisplay.h"
#include "BuiltPlugins.h"
#include "support/Waiting.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{
const char* const layoutIds[] = {
    "voices", "timing", "pitch", "formant", "scoop", "dynamics", "tone", "looseness", "take", "width",
    "stereo", "original", "doubles", "harmonics", "input", "output", "mix", "eqlow", "eqhigh", "eqgain",
    "lowcut", "highcut", "res", "drive", "drivetype", "lead", "bypass", "mic1", "mic2", "micdistance",
    "micdrive", "sourcemic", "sib", "panlaw", "pairmode", "pos1", "pos2", "monocheck", "learnsec"
};

const char* const layoutNames[] = {
    "Doubles", "Timing", "Pitch", "Formant", "Scoop", "Dynamics", "Tone", "Looseness", "Take", "Width",
    "Stereo", "Lead Level", "Doubles Level", "Harmonics", "Input", "Output", "Blend", "EQ Low", "EQ High", "EQ Gain",
    "Low Cut", "High Cut", "Resonance", "Drive", "Drive Type", "Lead On", "Bypass", "Mic Double 1", "Mic Double 2",
    "Mic Distance", "Mic Drive", "Source Mic", "S (Sibilants)", "Pan Law", "Pair Mode", "Position Double 1",
    "Position Double 2", "Mono Check", "Learn Time"
};

const char* const defaultTexts[] = {
    "2", "18.0 ms", "8.0 ct", "15 %", "40 %", "1.5 dB", "0 %", "50 %", "1", "80 %",
    "Spread", "0.0 dB", "-3.0 dB", "25 %", "0.0 dB", "0.0 dB", "100 %", "3.00 kHz", "9.00 kHz", "0.0 dB",
    "Off", "Off", "0.71", "0 %", "Overdrive", "On", "Off", "OFF", "OFF", "15.0 cm",
    "35 %", "NEUTRAL", "3.0 dB", "-3 dB", "Lead L / doubles R", "100 %", "0 %", "Off", "20 s"
};

// Defaults in parameter units, as an LV2 host shows the ports without the plug-in's texts.
const float defaultValues[] = {
    1, 18, 8, 15, 40, 1.5f, 0, 50, 1, 80, 2, 0, -3, 25, 0, 0, 100, 3000, 9000, 0,
    20, 20000, 0.71f, 0, 0, 1, 0, 0, 0, 15, 35, 0, 3, 0, 0, 100, 0, 0, 1
};

class HostedPlugin : public ::testing::TestWithParam<const char*>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load (double rate, int blockSize)
    {
        juce::String error;
        auto instance = testhost::loadBuilt (GetParam(), rate, blockSize, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    std::vector<float> run (juce::AudioPluginInstance& plugin, const std::vector<float>& input, int blockSize)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        std::vector<float> out;
        for (int offset = 0; offset + blockSize <= (int) input.size(); offset += blockSize)
        {
            buffer.clear();
            buffer.copyFrom (0, 0, input.data() + offset, blockSize);
            plugin.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }
        return out;
    }

    testhost::Lv2Home lv2Home;
};

TEST_P (HostedPlugin, ShowsTheParameters)
{
    auto plugin = load (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    const auto& parameters = plugin->getParameters();

    if (juce::String (GetParam()) == "VST3")
    {
        // In layout order, keyed by the hash of their IDs.
        ASSERT_GE (parameters.size(), 39);
        for (int i = 0; i < 39; ++i)
        {
            auto* p = parameters[i];
            EXPECT_EQ (p->getName (100), layoutNames[i]) << i;
            EXPECT_EQ (p->getText (p->getDefaultValue(), 100), defaultTexts[i]) << layoutNames[i];
            auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
            ASSERT_NE (hosted, nullptr);
            EXPECT_EQ (hosted->getParameterID(), juce::String ((juce::int64) (juce::String (layoutIds[i]).hashCode() & 0x7fffffff))) << layoutIds[i];
        }
        return;
    }

    // LV2 hosts list parameters by URI and show numbers, or the label of a choice.
    for (int i = 0; i < 39; ++i)
    {
        juce::AudioProcessorParameter* match = nullptr;
        for (auto* p : parameters)
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
                if (hosted->getParameterID().endsWith (juce::String (":") + layoutIds[i]))
                    match = p;
        ASSERT_NE (match, nullptr) << layoutIds[i];
        EXPECT_EQ (match->getName (100), layoutNames[i]);
        const auto text = match->getText (match->getDefaultValue(), 100);
        const bool labelled = juce::StringArray { "voices", "stereo", "drivetype", "lead", "bypass", "mic1", "mic2",
                                                  "sourcemic", "panlaw", "pairmode", "monocheck", "learnsec" }
                                  .contains (layoutIds[i]);
        if (labelled)
            EXPECT_EQ (text, defaultTexts[i]) << layoutIds[i];
        else
            EXPECT_NEAR (text.getFloatValue(), defaultValues[i], 1e-3f) << layoutIds[i];
    }
}

// The bundle lists the parameters in layout order, and every choice's scale points
// carry the port values of their items, so a host's choice lands on the right item.
TEST (Lv2Bundle, ListsParametersInOrderWithTheirItemValues)
{
    const auto ttl = testhost::artefacts().getChildFile ("LV2/Virelune.lv2/dsp.ttl").loadFileAsString();
    int searchFrom = 0;
    for (const char* id : layoutIds)
    {
        const auto at = ttl.indexOf (searchFrom, juce::String ("plug:") + id + "\n\ta lv2:Parameter");
        ASSERT_GT (at, 0) << id;
        searchFrom = at;
    }

    const auto block = [&] (const char* id)
    {
        const auto from = ttl.indexOf (juce::String ("plug:") + id + "\n");
        return ttl.substring (from, ttl.indexOf (from, " .\n"));
    };
    EXPECT_TRUE (block ("stereo").contains ("\"Pair\" ;\n\t\trdf:value 1 ;"));
    EXPECT_TRUE (block ("learnsec").contains ("\"60 s\" ;\n\t\trdf:value 3 ;"));
    EXPECT_TRUE (block ("mic1").contains ("\"DYN 7B\" ;\n\t\trdf:value 4 ;"));
    EXPECT_TRUE (block ("lead").contains ("\"On\" ;\n\t\trdf:value 1 ;"));
}

// A VST3 host reads the version from the plug-in; an LV2 host from the bundle's release.
TEST_P (HostedPlugin, ReportsItsVersion)
{
    if (juce::String (GetParam()) == "LV2")
    {
        const auto ttl = testhost::artefacts().getChildFile ("LV2/Virelune.lv2/dsp.ttl").loadFileAsString();
        EXPECT_TRUE (ttl.contains ("a doap:Version ;\n\t\tdoap:revision \"2.0.0\" ;"));
        return;
    }
    auto plugin = load (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getPluginDescription().version, "2.0.0");
}

TEST_P (HostedPlugin, ReportsLatencyAndTail)
{
    const std::pair<double, int> cases[] = { { 44100.0, 6681 }, { 48000.0, 7272 }, { 96000.0, 14544 } };
    for (const auto& [rate, latency] : cases)
    {
        auto plugin = load (rate, 512);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (rate, 512);
        run (*plugin, std::vector<float> (512, 0.0f), 512); // LV2 reports its latency from a port
        // VST3 reports it asynchronously, through the message loop.
        const int expected = latency; // a structured binding cannot be captured in C++17
        EXPECT_TRUE (testwait::until ("the latency report", [&] { return plugin->getLatencySamples() == expected; },
                                      [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (5); }))
            << rate << " Hz: " << plugin->getLatencySamples();
        if (juce::String (GetParam()) == "VST3")
        {
            EXPECT_NEAR (plugin->getTailLengthSeconds(), 0.14, 1e-9);
        }
        plugin->releaseResources();
    }
}

TEST_P (HostedPlugin, AcceptsMonoAndStereoLayoutsOnly)
{
    auto plugin = load (48000.0, 512);
    ASSERT_NE (plugin, nullptr);

    using Set = juce::AudioChannelSet;
    const auto layout = [] (Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    if (juce::String (GetParam()) == "VST3") // an LV2 bundle declares one fixed layout
    {
        EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (Set::mono(), Set::mono())));
        EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
        EXPECT_FALSE (plugin->checkBusesLayoutSupported (layout (Set::stereo(), Set::mono())));
        EXPECT_FALSE (plugin->checkBusesLayoutSupported (layout (Set::create5point1(), Set::stereo())));
    }
}

// The impulse follows half a second of silence, in which the levels settle. It comes
// out at the latency with the lead alone, bypassed by the host, and bypassed by the
// plug-in's own BYPASS (which an LV2 host's enable port must not undo).
TEST_P (HostedPlugin, ImpulseComesOutAfterTheLatency)
{
    for (const juce::String mode : { "lead alone", "host bypass", "plug-in bypass" })
    {
        auto plugin = load (48000.0, 512);
        ASSERT_NE (plugin, nullptr);
        // Bypassed, the doubles stay at their level: only the bypass can keep them out.
        auto* doublesLevel = testhost::parameterNamed (*plugin, "Doubles Level");
        ASSERT_NE (doublesLevel, nullptr);
        if (mode == "lead alone")
            doublesLevel->setValueNotifyingHost (0.0f);

        plugin->prepareToPlay (48000.0, 512);
        if (mode == "host bypass")
        {
            ASSERT_NE (plugin->getBypassParameter(), nullptr);
            plugin->getBypassParameter()->setValueNotifyingHost (1.0f);
        }
        if (mode == "plug-in bypass")
        {
            juce::AudioProcessorParameter* own = nullptr;
            for (auto* p : plugin->getParameters())
                if (p != plugin->getBypassParameter() && p->getName (100) == "Bypass")
                    own = p;
            if (own == nullptr)
                own = plugin->getBypassParameter(); // VST3: the host's bypass is the plug-in's own
            ASSERT_NE (own, nullptr);
            own->setValueNotifyingHost (1.0f);
        }

        std::vector<float> input (48128, 0.0f);
        input[24000] = 0.5f;
        const auto out = run (*plugin, input, 512);
        for (int i = 24000; i < (int) out.size(); ++i)
            ASSERT_NEAR (out[(std::size_t) i], i == 24000 + 7272 ? 0.5f : 0.0f, 1e-6f) << mode << " at " << i;
        plugin->releaseResources();
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::Values ("VST3", "LV2"));
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    testhost::prepareBareDisplay();
    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
