// The audio callback never allocates, frees, locks or waits: a minute of audio in
// random block sizes up to twice the prepared size, every parameter moving, the
// transport jumping and stopping, and LEARN recording live: 10-s recordings run to
// their end, and others are stopped and started again while they record.
#include "plugin_support/ProcessorFixture.h"
#include "processor/ParameterIds.h"
#include "support/CountingAllocator.h"
#include "support/RealtimeWatch.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <random>

namespace
{
TEST (RealtimeSafety, CallbackNeverAllocatesLocksOrWaits)
{
    testsignals::GlottalVoice voice;
    voice.pitchHz = testsignals::notes ({ 220.0, 247.0, 0.0, 196.0, 262.0 }, 0.4);
    voice.jitter = 0.01;
    const auto input = testsignals::glottalVoice (voice, 48000 * 4);

    testplugin::ProcessorRig rig (48000.0, 512, 1, 2);
    auto& processor = *rig.processor;
    std::mt19937 random (17);
    juce::AudioBuffer<float> buffer (2, 1024);
    juce::MidiBuffer midi;

    std::size_t newCalls = 0;
    testrt::Counts counts;
    int recordingsEnded = 0;
    long long nextLearnPress = 48000LL * 2;
    for (long long done = 0; done < 48000LL * 60;)
    {
        // The LEARN button, pressed between blocks as the message thread would. The
        // end of a recording is seen here, after the block that reached it.
        const auto learn = (LearnState) processor.learnState.load();
        if (learn == LearnState::analysing)
        {
            ++recordingsEnded;
            processor.startOrStopLearn(); // no worker yet: nothing runs the message loop here
        }
        if (done >= nextLearnPress)
        {
            if (learn == LearnState::listening)
                processor.startOrStopLearn();
            processor.apvts.getRawParameterValue (virelune::ids::learnsec)->store (0.0f);
            processor.startOrStopLearn();
            // Mostly left to record its 10 s; now and then stopped after a second.
            nextLearnPress = done + (random() % 3 == 0 ? 48000LL : 48000LL * 20);
        }

        for (auto* parameter : processor.getParameters())
            if (random() % 8 == 0)
                parameter->setValueNotifyingHost ((float) (random() % 1001) / 1000.0f);
        // Stored straight into the raw values too, as a host's automation thread may.
        processor.apvts.getRawParameterValue (virelune::ids::take)->store ((float) (1 + random() % 12));
        processor.apvts.getRawParameterValue (virelune::ids::mic1)->store ((float) (random() % 5));
        if (random() % 64 == 0)
            rig.playHead.timeInSamples = (juce::int64) (random() % 20000000);
        rig.playHead.playing = random() % 97 != 0;
        if (random() % 211 == 0)
            processor.reset();

        const int n = 1 + (int) (random() % 1024);
        buffer.setSize (2, n, false, false, true);
        buffer.copyFrom (0, 0, input.data() + done % (48000 * 3), n);
        buffer.clear (1, 0, n);
        {
            testalloc::Scope scope;
            testrt::Watch watch;
            processor.processBlock (buffer, midi);
            newCalls += scope.allocations();
            const auto seen = watch.counts();
            counts.allocations += seen.allocations;
            counts.frees += seen.frees;
            counts.locks += seen.locks;
            counts.waits += seen.waits;
        }
        rig.playHead.timeInSamples += n;
        done += n;
    }

    EXPECT_GE (recordingsEnded, 2);
    EXPECT_EQ (newCalls, 0u);
    EXPECT_EQ (counts.allocations, 0u);
    EXPECT_EQ (counts.frees, 0u);
    EXPECT_EQ (counts.locks, 0u);
    EXPECT_EQ (counts.waits, 0u);
}

// The watch itself sees what it is meant to see.
TEST (RealtimeSafety, WatchSeesAllocationsAndLocks)
{
    if (! testrt::available())
        GTEST_SKIP() << "the sanitizer interposes these functions itself";

    std::mutex mutex;
    testrt::Counts seen;
    {
        testrt::Watch watch;
        {
            const std::lock_guard<std::mutex> lock (mutex);
            auto* volatile p = std::malloc (16);
            std::free (p);
        }
        seen = watch.counts();
    }
    EXPECT_EQ (seen.allocations, 1u);
    EXPECT_EQ (seen.frees, 1u);
    EXPECT_EQ (seen.locks, 1u);
}
} // namespace
