// The audio thread processes while another thread, as the editor and the host do on
// the message thread, reads every display value, moves parameters and saves the state.
// Run under ThreadSanitizer, nothing here may be reported.
#include "plugin_support/ProcessorFixture.h"
#include "processor/ParameterIds.h"
#include "support/Signals.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
// Adds up what it reads, so that each load has a use and a NaN in any of the values ends up in the
// result.
double readDisplay (const virelune::Doubler& engine)
{
    double sum = 0.0;
    const int frames = engine.monitorCount.acquire();
    for (int i = 0; i < 16; ++i)
    {
        // Walks back from the newest frame. The mask keeps the index in range, which needs a power
        // of two as the size: with no frames yet, -1 turns into the last slot.
        const auto& frame = engine.monitor[(std::size_t) ((frames - 1 - i) & (virelune::Doubler::monitorSize - 1))];
        sum += frame.leadHz.load() + frame.doubleHz[0].load() + frame.doubleHz[1].load()
               + frame.timingMs[0].load() + frame.pitchCents[1].load();
    }
    // The spectrum is read only once the engine has counted one.
    if (engine.spectrumCount.acquire() > 0)
        for (int b = 0; b < virelune::Doubler::bandCount; ++b)
            sum += engine.leadSpectrum[b].load() + engine.doublesSpectrum[b].load();
    const auto points = engine.goniometerCount.acquire();
    // The subtraction is unsigned, so it wraps below zero and the mask of 255 still gives a valid
    // slot.
    for (std::uint32_t i = 0; i < 32; ++i)
        sum += engine.goniometerLeft[(points - i) & 255u].load() + engine.goniometerRight[(points - i) & 255u].load();
    return sum + engine.correlation.load() + (double) engine.position.load() + engine.sampleRate.load()
           + engine.monitorVoices.load() + engine.analysisHop.load();
}

TEST (ProcessorThreads, DisplayParametersAndStateWhileProcessing)
{
    testsignals::GlottalVoice voice;
    voice.pitchHz = testsignals::vibratoPitch (210.0, 5.0, 50.0);
    const auto input = testsignals::glottalVoice (voice, 48000 * 2);

    testplugin::ProcessorRig rig (48000.0, 256);
    auto& processor = *rig.processor;
    testwait::Worker audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        // 1125 blocks of 256, which is 6 s of audio.
        for (int block = 0; block < 48000 * 6 / 256; ++block)
        {
            // The offset stays below 95744, so the 256 samples read from it end inside the 96000
            // of the input.
            buffer.copyFrom (0, 0, input.data() + (block * 256) % (48000 * 2 - 256), 256);
            buffer.clear (1, 0, 256);
            processor.processBlock (buffer, midi);
            rig.playHead.timeInSamples += 256;
        }
    });

    std::mt19937 random (3);
    double seen = 0.0;
    int rounds = 0;
    // The first function is called again and again until it returns true, so one round reads the
    // display, moves one random parameter and, on each 50th round, saves the state.
    const bool played = testwait::until ("the audio thread to play its blocks", [&]
    {
        seen += readDisplay (processor.doubler);
        auto& parameters = processor.getParameters();
        parameters[(int) (random() % (unsigned) parameters.size())]->setValueNotifyingHost ((float) (random() % 100) / 99.0f);
        if (++rounds % 50 == 0)
        {
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            EXPECT_GT (state.getSize(), 8u);
        }
        return audio.finished();
    }, [] {});
    ASSERT_TRUE (played);
    ASSERT_TRUE (audio.join ("the audio thread to end"));

    EXPECT_GT (rounds, 0);
    // A single NaN read in any round would have stuck in the sum.
    EXPECT_FALSE (std::isnan (seen));
}
} // namespace
