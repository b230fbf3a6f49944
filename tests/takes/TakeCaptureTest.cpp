// The capture of the dry voice: what the store holds after the audio thread queued it
// and the capture thread drained it, and what a snapshot gives.
#include "plugin_support/ProcessorFixture.h"
#include "takes/TakesFixture.h"

#include <gtest/gtest.h>

namespace
{
using testtakes::drain;
using testtakes::feedPaced;

float constant (std::int64_t) { return 0.25f; }

std::int64_t seconds (double s) { return (std::int64_t) (s * 48000.0); }

TEST (TakeCapture, HoldsTheMonoVoiceFromTheSongPositionItStarted)
{
    const auto& voice = testtakes::capturedVoice();

    EXPECT_EQ (voice.snapshotStart, 96000);
    EXPECT_EQ (voice.snapshotRate, 48000.0);
    ASSERT_EQ (voice.snapshot.size(), 960000u);
    // Worked out as the audio callback does, with subnormal numbers flushed to zero.
    const juce::ScopedNoDenormals noDenormals;
    for (std::size_t i = 0; i < voice.snapshot.size(); ++i)
        ASSERT_EQ (voice.snapshot[i], 0.5f * (voice.left[i] + voice.right[i])) << i;
}

TEST (TakeCapture, JumpsLoopsAndAStartInsideABlock)
{
    {
        SCOPED_TRACE ("a forward jump of a minute: zeros between, no block for them");
        TakeCapture capture;
        capture.toggleArmed();
        ASSERT_TRUE (feedPaced (capture, 0, seconds (1), constant));
        ASSERT_TRUE (feedPaced (capture, seconds (61), seconds (1), constant));
        ASSERT_TRUE (drain (capture));

        std::vector<float> out;
        std::int64_t start = -1;
        double rate = 0.0;
        ASSERT_TRUE (capture.snapshot (out, start, rate));
        EXPECT_EQ (rate, 48000.0);
        EXPECT_EQ (start, 0);
        ASSERT_EQ ((std::int64_t) out.size(), seconds (62));
        EXPECT_EQ (std::count (out.begin(), out.end(), 0.0f), 2880000);
        EXPECT_TRUE (std::all_of (out.begin() + seconds (1), out.begin() + seconds (61), [] (float x) { return x == 0.0f; }));
        // Block 0 for the first second, blocks 44 and 45 for the second one.
        EXPECT_EQ (capture.state().blockCount.load(), 3);
        EXPECT_EQ ((std::int64_t) capture.state().blocks.size(), 3);
    }
    {
        SCOPED_TRACE ("a looped section keeps its newest pass");
        TakeCapture capture;
        capture.toggleArmed();
        ASSERT_TRUE (feedPaced (capture, 0, 100000, [] (std::int64_t) { return 1.0f; }));
        ASSERT_TRUE (feedPaced (capture, 60000, 10000, [] (std::int64_t) { return 2.0f; }));
        ASSERT_TRUE (drain (capture));

        std::vector<float> out;
        std::int64_t start = -1;
        double rate = 0.0;
        ASSERT_TRUE (capture.snapshot (out, start, rate));
        EXPECT_EQ (rate, 48000.0);
        ASSERT_EQ (out.size(), 100000u);
        for (int i : { 0, 59999, 70000, 99999 })
            EXPECT_EQ (out[(std::size_t) i], 1.0f) << i;
        for (int i : { 60000, 65535, 65536, 69999 })
            EXPECT_EQ (out[(std::size_t) i], 2.0f) << i;
    }
    {
        SCOPED_TRACE ("a start inside a block");
        TakeCapture capture;
        capture.toggleArmed();
        ASSERT_TRUE (feedPaced (capture, 70000, 5000, constant, 777));
        ASSERT_TRUE (drain (capture));

        std::vector<float> out;
        std::int64_t start = -1;
        double rate = 0.0;
        ASSERT_TRUE (capture.snapshot (out, start, rate));
        EXPECT_EQ (rate, 48000.0);
        EXPECT_EQ (start, 70000);
        EXPECT_EQ (out, std::vector<float> (5000, 0.25f));
        EXPECT_EQ (capture.state().firstSample.load(), 70000);
        EXPECT_EQ (capture.state().lastSample.load(), 74999);
    }
}

TEST (TakeCapture, SnapshotOfAnEmptyStoreLeavesItsArgumentsAlone)
{
    TakeCapture capture;
    std::vector<float> out { 1.0f, 2.0f };
    std::int64_t start = 77;
    double rate = 7.0;
    EXPECT_FALSE (capture.snapshot (out, start, rate));
    EXPECT_EQ (out, (std::vector<float> { 1.0f, 2.0f }));
    EXPECT_EQ (start, 77);
    EXPECT_EQ (rate, 7.0);
}

// A host that jumps from the first bars to bar 3000 leaves hours between the first and
// the last captured position: the snapshot keeps the last 900 s of the span.
TEST (TakeCapture, SnapshotOfASpanHoursLongIsBounded)
{
    TakeCapture capture;
    capture.toggleArmed();
    const auto late = seconds (3.0 * 3600.0);
    ASSERT_TRUE (feedPaced (capture, 0, seconds (2), constant));
    ASSERT_TRUE (feedPaced (capture, late, seconds (2), constant));
    ASSERT_TRUE (drain (capture));

    EXPECT_EQ (capture.snapshotLimit(), seconds (900));
    std::vector<float> out;
    std::int64_t start = -1;
    double rate = 0.0;
    ASSERT_TRUE (capture.snapshot (out, start, rate));
    EXPECT_EQ ((std::int64_t) out.size(), seconds (900));
    EXPECT_EQ (start, late + seconds (2) - seconds (900));
    EXPECT_EQ (out.back(), 0.25f);
    EXPECT_EQ (std::count (out.begin(), out.end(), 0.25f), seconds (2));
}

// 910 s played from the start of the song fill the store at its 659 blocks; chunks of
// 2000 samples put one across the last block's end, whose first part is kept.
TEST (TakeCapture, BecomesFullAtTheBlockLimitOfTheRateItStartedAt)
{
    TakeCapture capture;
    capture.toggleArmed();
    ASSERT_TRUE (feedPaced (capture, 0, seconds (910), constant, 2000));
    ASSERT_TRUE (drain (capture));

    EXPECT_TRUE (capture.state().full.load());
    EXPECT_EQ (capture.state().blockCount.load(), 659);
    EXPECT_EQ (capture.state().firstSample.load(), 0);
    EXPECT_EQ (capture.state().lastSample.load(), 43188223);
    EXPECT_EQ (capture.state().gaps.load(), 0);

    // The limit counts blocks touched, and keeps the rate the thread started at.
    capture.state().sampleRate.store (96000.0);
    capture.clear();
    EXPECT_FALSE (capture.state().full.load());
    for (int b = 0; b < 700; ++b)
        ASSERT_TRUE (feedPaced (capture, (std::int64_t) b * 3 * TakeCapture::blockSamples, 1, constant));
    ASSERT_TRUE (drain (capture));
    EXPECT_TRUE (capture.state().full.load());
    EXPECT_EQ (capture.state().blockCount.load(), 659);
    EXPECT_EQ (capture.state().lastSample.load(), 658LL * 3 * TakeCapture::blockSamples);
}

TEST (TakeCapture, FeedingFasterThanTheConsumerCountsGaps)
{
    TakeCapture capture;
    capture.toggleArmed();
    constexpr int chunks = 6000;
    std::vector<float> samples (TakeCapture::chunkSamples, 0.5f);
    for (int i = 0; i < chunks; ++i)
        capture.push ((std::int64_t) i * TakeCapture::chunkSamples, samples.data(), TakeCapture::chunkSamples);
    ASSERT_TRUE (drain (capture));

    std::vector<float> out;
    std::int64_t start = -1;
    double rate = 0.0;
    ASSERT_TRUE (capture.snapshot (out, start, rate));
    const auto stored = std::count (out.begin(), out.end(), 0.5f) / TakeCapture::chunkSamples;
    EXPECT_GT (capture.state().gaps.load(), 0);
    EXPECT_EQ (stored + capture.state().gaps.load(), chunks) << "every chunk is either stored or counted";
}

// Chunks still queued when CLEAR comes are stored after it: they start a new span.
TEST (TakeCapture, ClearKeepsRecAndQueuedChunksStartANewSpan)
{
    TakeCapture capture;
    capture.toggleArmed();
    ASSERT_TRUE (feedPaced (capture, 0, 10000, constant));
    ASSERT_TRUE (drain (capture));

    {
        // Holding the lock keeps the consumer from storing the chunk before the clear.
        const juce::ScopedLock sl (capture.state().lock);
        ASSERT_TRUE (feedPaced (capture, 500000, 3000, constant));
        capture.clear();
        EXPECT_EQ (capture.state().lastSample.load(), -1);
    }
    ASSERT_TRUE (drain (capture));

    EXPECT_TRUE (capture.armed.load());
    EXPECT_EQ (capture.state().firstSample.load(), 500000);
    EXPECT_EQ (capture.state().lastSample.load(), 502999);
    EXPECT_EQ (capture.state().blockCount.load(), 1);
}

TEST (TakeCapture, RecStartsTheThreadOnceAndDisarmingLeavesItRunning)
{
    TakeCapture capture;
    EXPECT_FALSE (capture.isThreadRunning());
    EXPECT_TRUE (capture.toggleArmed());
    EXPECT_FALSE (capture.toggleArmed());
    EXPECT_TRUE (capture.isThreadRunning()) << "disarming does not stop it";
    EXPECT_TRUE (capture.toggleArmed());
    EXPECT_TRUE (capture.isThreadRunning());
}

TEST (TakeCapture, ARateChangeOfMoreThanHalfAHertzEmptiesIt)
{
    const std::pair<double, bool> cases[] = { { 48000.3, true }, { 47999.7, true }, { 48001.0, false }, { 44100.0, false } };
    for (const auto& [rate, keeps] : cases)
    {
        testplugin::ProcessorRig rig (48000.0, 512);
        auto& capture = rig.processor->capture;
        capture.toggleArmed();
        std::vector<float> input (512, 0.5f);
        for (int block = 0; block < 20; ++block)
            rig.process (input.data(), 512);
        ASSERT_TRUE (drain (capture));
        ASSERT_EQ (capture.state().lastSample.load(), 20 * 512 - 1);

        rig.processor->prepareToPlay (rate, 512);
        EXPECT_EQ (capture.state().lastSample.load(), keeps ? 20 * 512 - 1 : -1) << rate;
        EXPECT_EQ (capture.state().blocks.empty(), ! keeps) << rate;
        EXPECT_EQ (capture.state().sampleRate.load(), keeps ? 48000.0 : rate) << rate;
        EXPECT_TRUE (capture.armed.load());
    }
}

} // namespace

namespace
{
// Queues one empty chunk past push's own checks and waits until the capture thread has
// taken it: the thread has then fixed its block limit and entered its loop.
[[nodiscard]] bool awaitConsumerTurn (TakeCapture& capture)
{
    {
        const auto scope = capture.state().fifo.write (1);
        if (scope.blockSize1 + scope.blockSize2 < 1)
            return false;
        capture.state().chunks[scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2].count = 0;
    }
    return drain (capture);
}
} // namespace

// REC first pressed while the host runs at a rate the capture does not serve starts the
// capture thread there; once the host is back at 48 kHz the voice is captured.
TEST (TakeCapture, RecFirstArmedAtARateNotServedCapturesOnceTheRateIs)
{
    for (const double rate : { 4000.0, 1.0e6, 0.0 })
    {
        SCOPED_TRACE (testing::Message() << "armed at " << rate << " Hz");
        testplugin::ProcessorRig rig (rate, 512);
        auto& capture = rig.processor->capture;
        capture.toggleArmed();
        ASSERT_TRUE (awaitConsumerTurn (capture));

        rig.processor->prepareToPlay (48000.0, 512);
        rig.playHead.timeInSamples = 0;
        std::vector<float> input (512, 0.5f);
        for (int block = 0; block < 8; ++block)
            rig.process (input.data(), 512);
        ASSERT_TRUE (drain (capture));

        EXPECT_FALSE (capture.state().full.load());
        EXPECT_EQ (capture.state().firstSample.load(), 0);
        EXPECT_EQ (capture.state().lastSample.load(), 8 * 512 - 1);
        EXPECT_EQ (capture.snapshotLimit(), seconds (900));
    }
}

// Chunks the audio thread queued before a rate change are audio of the old rate: the
// drain after it drops them, even when the rate comes back to what it was. The
// capture thread never starts here; the test drains the queue itself.
TEST (TakeCapture, ChunksQueuedBeforeARateChangeAreDropped)
{
    const struct
    {
        const char* name;
        std::vector<double> rates; // prepared in turn while the chunks wait
    } cases[] = {
        { "to 44.1 kHz", { 44100.0 } },
        { "to a rate not served and back", { 4000.0, 48000.0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testplugin::ProcessorRig rig (48000.0, 512);
        auto& capture = rig.processor->capture;
        capture.armed.store (true);
        const std::vector<float> before (512, 0.5f), after (512, 0.25f);
        for (int block = 0; block < 4; ++block)
            rig.process (before.data(), 512);

        for (const auto rate : c.rates)
            rig.processor->prepareToPlay (rate, 512);
        for (int block = 0; block < 2; ++block)
            rig.process (after.data(), 512);
        capture.drainQueue();

        std::vector<float> out;
        std::int64_t start = -1;
        double rate = 0.0;
        ASSERT_TRUE (capture.snapshot (out, start, rate));
        EXPECT_EQ (start, 4 * 512);
        EXPECT_EQ (out, std::vector<float> (2 * 512, 0.25f));
        EXPECT_EQ (rate, c.rates.back());
    }
}
