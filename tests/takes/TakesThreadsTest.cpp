// The capture and the exporter with every thread that touches them running at once:
// the audio thread queues the voice while the message thread arms, reads, snapshots
// and clears, and the TAKES screen reads the export's status while it runs. Run under
// ThreadSanitizer, nothing here may be reported.
#include "plugin_support/ProcessorFixture.h"
#include "support/Signals.h"
#include "support/Waiting.h"
#include "takes/TakesFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

TEST (TakesThreads, CaptureWhileTheMessageThreadReadsSnapshotsAndClears)
{
    testplugin::ProcessorRig rig (48000.0, 256);
    auto& capture = rig.processor->capture;
    capture.toggleArmed();
    const auto voice = testsignals::sine (180.0, 48000.0, 48000, 0.4f);
    testwait::Worker audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int block = 0; block < 3 * 48000 / 256; ++block)
        {
            if (block == 200)
                rig.playHead.timeInSamples += 10 * 48000; // the host jumps ahead
            buffer.copyFrom (0, 0, voice.data() + (block * 256) % (48000 - 256), 256);
            buffer.clear (1, 0, 256);
            rig.processor->processBlock (buffer, midi);
            rig.playHead.timeInSamples += 256;
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });

    int rounds = 0;
    std::int64_t longest = 0;
    const bool played = testwait::until ("the audio thread to play its blocks", [&]
    {
        // What the screen's status line reads, without the lock.
        const auto last = capture.state().lastSample.load();
        juce::ignoreUnused (capture.state().firstSample.load(), capture.state().full.load(), capture.state().gaps.load(),
                            capture.state().blockCount.load(), capture.state().sampleRate.load());

        std::vector<float> out;
        std::int64_t start = 0;
        double rate = 0.0;
        if (capture.snapshot (out, start, rate))
        {
            EXPECT_EQ (rate, 48000.0);
            EXPECT_GE (start, 0);
            EXPECT_FALSE (out.empty());
            longest = std::max (longest, (std::int64_t) out.size());
        }
        else
        {
            EXPECT_LT (last, 0);
        }

        if (++rounds % 40 == 0)
            capture.clear();
        if (rounds % 25 == 0)
        {
            capture.toggleArmed();
            capture.toggleArmed();
        }
        return audio.finished();
    }, [] { std::this_thread::sleep_for (std::chrono::milliseconds (2)); });
    ASSERT_TRUE (played);
    ASSERT_TRUE (audio.join ("the audio thread to end"));
    ASSERT_TRUE (testtakes::drain (capture));

    EXPECT_GT (rounds, 10);
    EXPECT_GT (longest, 0);
    EXPECT_TRUE (capture.armed.load());
}

// The host prepares again and again, switching between 44.1 and 48 kHz, and plays a
// level of its own at each rate while the message thread snapshots: a snapshot's audio
// is always of the rate it hands back, never chunks queued at the other one.
TEST (TakesThreads, ASnapshotIsOfTheRateItHandsBack)
{
    testplugin::ProcessorRig rig (48000.0, 256);
    auto& capture = rig.processor->capture;
    capture.toggleArmed();
    const auto levelAt = [] (double rate) { return rate == 48000.0 ? 0.5f : 0.25f; };
    constexpr int rounds = 30;

    testwait::Worker host ([&]
    {
        for (int round = 0; round < rounds; ++round)
        {
            const double rate = round % 2 == 0 ? 44100.0 : 48000.0;
            rig.processor->prepareToPlay (rate, 256);
            rig.playHead.timeInSamples = 0;
            const std::vector<float> input (256, levelAt (rate));
            for (int block = 0; block < 60; ++block)
            {
                rig.process (input.data(), 256);
                std::this_thread::sleep_for (std::chrono::microseconds (300));
            }
        }
    });

    // Counts the samples that are neither silence nor the level of the rate handed back.
    const auto foreignSamples = [&] (const std::vector<float>& out, double rate)
    { return std::count_if (out.begin(), out.end(), [&] (float x) { return x != 0.0f && x != levelAt (rate); }); };

    std::int64_t foreign = 0;
    const bool played = testwait::until ("the host to finish playing", [&]
    {
        std::vector<float> out;
        std::int64_t start = 0;
        double rate = 0.0;
        if (capture.snapshot (out, start, rate))
            foreign += foreignSamples (out, rate);
        return host.finished();
    });
    ASSERT_TRUE (played);
    ASSERT_TRUE (host.join ("the host's thread to end"));
    EXPECT_EQ (foreign, 0);

    // The last round's voice is stored, at the last rate, unless a starved consumer let
    // the queue overflow (the gaps it then counts since the last rate change).
    ASSERT_TRUE (testtakes::drain (capture));
    if (capture.state().gaps.load() == 0)
    {
        std::vector<float> out;
        std::int64_t start = -1;
        double rate = 0.0;
        ASSERT_TRUE (capture.snapshot (out, start, rate));
        EXPECT_EQ (rate, 48000.0);
        EXPECT_EQ (out, std::vector<float> (60 * 256, 0.5f));
    }
}

TEST (TakesThreads, TheScreenReadsTheStatusWhileAnExportRuns)
{
    testtakes::TempFolder folder;
    const auto audio = testsignals::sine (220.0, 48000.0, 48000, 0.3f);
    auto processor = std::make_unique<VireluneProcessor>();
    auto& exporter = processor->exporter;

    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE (exporter.start (testtakes::jobFor (audio, 0, { 1, 2 }, TakeExporter::Mode::mix, folder.folder)));
        juce::StringArray seen;
        ASSERT_TRUE (testwait::until ("the export to end", [&]
                                      {
                                          seen.addIfNotAlreadyThere (exporter.getStatus());
                                          return ! exporter.state().running.load();
                                      }));
        EXPECT_EQ (exporter.getStatus(), "EXPORTED 2 FILES TO VOCAL DOUBLES");
        EXPECT_GT (seen.size(), 0);
    }
    EXPECT_EQ (folder.names().size(), 4);

    // And once more, with the processor gone in the middle of it.
    ASSERT_TRUE (exporter.start (testtakes::jobFor (audio, 0, { 1, 2 }, TakeExporter::Mode::mix, folder.folder)));
    juce::ignoreUnused (exporter.getStatus());
    processor.reset();
    for (const auto& name : folder.names())
        EXPECT_FALSE (name.startsWith (".")) << name;
}

} // namespace
