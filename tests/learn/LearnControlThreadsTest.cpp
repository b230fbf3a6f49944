// LEARN across its threads, driven as a host drives it: audio blocks on a host audio
// thread, the LEARN button and the message loop on the test's thread, the analysis
// on its worker. Run under ThreadSanitizer, nothing here may be reported.
#include "learn/LearnFixture.h"
#include "learn/LearnThread.h"
#include "learn/analysis/Analysis.h"
#include "plugin_support/CapturePlayback.h"
#include "plugin_support/ForcedStopWatch.h"
#include "plugin_support/ParameterAccess.h"
#include "processor/ParameterIds.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <random>

namespace ids = virelune::ids;
namespace learn = virelune::learn;
using testlearn::HostAudio;
using testlearn::stateOf;

namespace
{
// Where 48 kHz is not the point, a low rate keeps the analyses short under the thread
// sanitizer.
constexpr double lowRate = 8000.0;
constexpr int lowBlock = 256;

bool isIdle (const VireluneProcessor& processor)
{
    return stateOf (processor) == LearnState::idle;
}

void expectApplied (VireluneProcessor& processor, const learn::Result& result, const testlearn::GestureLog& log,
                    int times)
{
    testlearn::expectLearnedValues (processor, log, result.sHarm, result.sSib, result.sDyn, result.sBreath, times);
}

// At 48 kHz with "learnsec" at its default the recording is 960000 samples: the state
// leaves listening in the very block that records sample 960000, one worker analyses
// those samples, its result is taken and LEARN is idle again, for good. The input is
// silence, which the analysis refuses after its measures, so this stays quick under
// the thread sanitizer; the usable path follows below.
TEST (LearnControlThreads, DefaultRecordingEndsAtItsTargetAndIsAnalysedOnce)
{
    constexpr int block = 441; // 960000 samples end inside a block
    testplugin::ProcessorRig rig (48000.0, block);
    auto& processor = *rig.processor;

    ASSERT_TRUE (processor.startOrStopLearn());
    ASSERT_EQ (stateOf (processor), LearnState::listening);
    ASSERT_EQ (processor.learnTarget, 960000u);

    // Seen on the audio thread after every block.
    std::atomic<std::uint64_t> lastListening { 0 }, endedAt { 0 };
    std::atomic<float> progressAtEnd { 0.0f };
    std::atomic<bool> ended { false };
    HostAudio audio (rig, std::vector<float> (4800, 0.0f), block, [&] (VireluneProcessor& p)
    {
        if (ended.load())
            return;
        if (stateOf (p) == LearnState::listening)
        {
            lastListening.store (p.learnWritePos.load());
            return;
        }
        endedAt.store (p.learnWritePos.load());
        progressAtEnd.store (p.learnProgress.load());
        ended.store (true);
    });
    ASSERT_TRUE (testlearn::pumpUntil ("the recording to end and LEARN to be idle",
                                       [&] { return ended.load() && isIdle (processor); }));

    EXPECT_EQ (endedAt.load(), 960000u);
    EXPECT_LT (lastListening.load(), 960000u);
    EXPECT_GE (lastListening.load() + block, 960000u) << "the state changed in the block that reached the target";
    EXPECT_EQ (progressAtEnd.load(), 1.0f);

    const auto result = testlearn::failedOf (processor);
    ASSERT_NE (result, nullptr);
    EXPECT_EQ (result->message, learn::messages::noSustainedVoice);
    EXPECT_DOUBLE_EQ (result->total, 20.0) << "the worker had the 960000 samples at 48 kHz";

    // No second worker follows.
    testlearn::pumpFor (300);
    EXPECT_TRUE (isIdle (processor));
    EXPECT_EQ (processor.learnThread, nullptr);
    EXPECT_EQ (testlearn::failedOf (processor), result);
    EXPECT_FALSE (testlearn::pendingOf (processor));
}

TEST (LearnControlThreads, UsableLearnIsAppliedOnceAndReplacesTheLearnedChild)
{
    testplugin::ProcessorRig rig (lowRate, lowBlock);
    auto& processor = *rig.processor;
    testlearn::GestureLog log (processor);
    processor.apvts.getRawParameterValue (ids::learnsec)->store (0.0f);
    HostAudio audio (rig, testlearn::steadyVoice (6.0, lowRate), lowBlock);

    ASSERT_TRUE (processor.startOrStopLearn());
    ASSERT_TRUE (testlearn::pumpUntil ("LEARN to end", [&] { return isIdle (processor); }));
    const auto first = testlearn::learnedOf (processor);
    ASSERT_NE (first, nullptr) << testlearn::failureOf (processor);
    EXPECT_DOUBLE_EQ (first->total, 10.0);
    EXPECT_FALSE (testlearn::failedOf (processor));
    expectApplied (processor, *first, log, 1); // one worker, one hand-over
    EXPECT_EQ (testlearn::savedLearnedChildren (processor), 1);

    // The second LEARN analyses what REC captured meanwhile.
    auto& capture = processor.capture;
    capture.toggleArmed();
    ASSERT_TRUE (testlearn::pumpUntil ("five seconds in the capture",
                                       [&] { return (double) testlearn::capturedSamples (capture) > 5 * lowRate; }));
    capture.toggleArmed();
    ASSERT_TRUE (processor.startOrStopLearn());
    EXPECT_EQ (stateOf (processor), LearnState::analysing);
    ASSERT_TRUE (testlearn::pumpUntil ("LEARN to end", [&] { return isIdle (processor); }));

    const auto second = testlearn::learnedOf (processor);
    ASSERT_NE (second, nullptr) << testlearn::failureOf (processor);
    EXPECT_NE (second, first);
    EXPECT_GT (second->total, 5.0);
    expectApplied (processor, *second, log, 2);
    EXPECT_EQ (testlearn::savedLearnedChildren (processor), 1);
}

TEST (LearnControlThreads, RefusedLearnChangesNothing)
{
    testplugin::ProcessorRig rig (lowRate, lowBlock);
    auto& processor = *rig.processor;
    rig.set (ids::harmonics, 60.0f);
    rig.set (ids::sib, 7.0f);
    rig.set (ids::dynamics, 4.0f);
    processor.apvts.getRawParameterValue (ids::learnsec)->store (0.0f);
    testlearn::pumpFor (50); // the parameter state writes the values into its tree
    juce::MemoryBlock before;
    processor.getStateInformation (before);
    testlearn::GestureLog log (processor);

    ASSERT_TRUE (processor.startOrStopLearn());
    {
        HostAudio audio (rig, testsignals::whiteNoise (3 * (int) lowRate, 0.3f), lowBlock);
        ASSERT_TRUE (testlearn::pumpUntil ("LEARN to end", [&] { return isIdle (processor); }));
    }

    const auto failed = testlearn::failedOf (processor);
    ASSERT_NE (failed, nullptr);
    EXPECT_FALSE (learn::isUsable (*failed));
    EXPECT_EQ (failed->message, learn::messages::noSustainedVoice);
    EXPECT_FALSE (testlearn::learnedOf (processor));
    EXPECT_EQ (log.totalBegins(), 0);
    EXPECT_EQ (testplugin::valueOf (processor, ids::harmonics), 60.0f);
    EXPECT_EQ (testplugin::valueOf (processor, ids::sib), 7.0f);
    EXPECT_EQ (testplugin::valueOf (processor, ids::dynamics), 4.0f);
    EXPECT_EQ (processor.readParameters (false).breath, 0.03f);
    juce::MemoryBlock after;
    processor.getStateInformation (after);
    EXPECT_EQ (after, before);
}

TEST (LearnControlThreads, StopWhileListeningStartsNoWorker)
{
    testplugin::ProcessorRig rig;
    auto& processor = *rig.processor;
    testlearn::GestureLog log (processor);
    processor.apvts.getRawParameterValue (ids::learnsec)->store (0.0f);

    ASSERT_TRUE (processor.startOrStopLearn());
    HostAudio audio (rig, testlearn::steadyVoice (8.0, 48000.0), 512);
    ASSERT_TRUE (testlearn::pumpUntil ("a second of recording",
                                       [&] { return processor.learnWritePos.load() > 48000u; }));

    EXPECT_FALSE (processor.startOrStopLearn());
    EXPECT_TRUE (isIdle (processor));
    EXPECT_EQ (processor.learnProgress.load(), 0.0f);
    const auto stoppedAt = processor.learnWritePos.load();

    testlearn::pumpFor (300);
    EXPECT_EQ (processor.learnWritePos.load(), stoppedAt) << "the recording went on";
    EXPECT_TRUE (isIdle (processor));
    EXPECT_EQ (processor.learnThread, nullptr);
    EXPECT_FALSE (testlearn::pendingOf (processor));
    EXPECT_FALSE (testlearn::learnedOf (processor));
    EXPECT_FALSE (testlearn::failedOf (processor));
    EXPECT_EQ (log.totalBegins(), 0);
}

// The analysis polls its cancel flag before every render block, so STOP, which waits
// for the worker, ends it through the flag and never has to kill it when the 20 s it
// allows run out; the worker then delivers nothing and moves the progress no more.
// How soon STOP returns is measured by virelune_learn_bench.
TEST (LearnControlThreads, StopWhileAnalysingCancelsTheWorker)
{
    testplugin::ProcessorRig rig (lowRate, lowBlock);
    auto& processor = *rig.processor;
    const auto voice = testlearn::steadyVoice (8.0, lowRate);
    ASSERT_TRUE (testplugin::captureVoice (rig, { voice }, (std::int64_t) voice.size(),
                                           testplugin::AfterCapture::disarmed));
    testlearn::GestureLog log (processor);

    ASSERT_TRUE (processor.startOrStopLearn());
    ASSERT_EQ (stateOf (processor), LearnState::analysing);
    HostAudio audio (rig, voice, lowBlock);
    ASSERT_TRUE (testlearn::pumpUntil ("the analysis to pass 30 %",
                                       [&] { return processor.learnProgress.load() >= 0.3f; }));
    ASSERT_LT (processor.learnProgress.load(), 1.0f) << "the analysis ended before the STOP";

    testplugin::ForcedStopWatch forcedStops;
    EXPECT_FALSE (processor.startOrStopLearn());
    EXPECT_EQ (forcedStops.killed(), 0) << "the worker did not answer its cancel flag";
    EXPECT_EQ (processor.learnThread, nullptr);
    EXPECT_TRUE (isIdle (processor));
    EXPECT_EQ (processor.learnProgress.load(), 0.0f);

    testlearn::pumpFor (300);
    EXPECT_TRUE (isIdle (processor));
    EXPECT_EQ (processor.learnProgress.load(), 0.0f) << "the analysis went on";
    EXPECT_FALSE (testlearn::pendingOf (processor));
    EXPECT_FALSE (testlearn::learnedOf (processor));
    EXPECT_FALSE (testlearn::failedOf (processor));
    EXPECT_EQ (log.totalBegins(), 0);
}

// Pressed over and over while the audio thread records: STOP right after START,
// START right after STOP, recordings run to their end and their analysis stopped,
// the capture analysed and stopped. A recording never ends before it has heard its
// target's worth of samples played after its START.
TEST (LearnControlThreads, FiftyRoundsOfLearnAndStop)
{
    constexpr double rate = lowRate;
    constexpr int block = lowBlock;
    testplugin::ProcessorRig rig (rate, block);
    auto& processor = *rig.processor;
    const auto voice = testlearn::steadyVoice (6.0, rate);
    HostAudio audio (rig, voice, block);
    std::mt19937 random (11);
    auto randomMs = [&random] (int most) { return (int) (random() % (unsigned) (most + 1)); };
    auto stop = [&]
    {
        if (! isIdle (processor))
        {
            EXPECT_FALSE (processor.startOrStopLearn());
        }
        EXPECT_TRUE (isIdle (processor));
        EXPECT_EQ (processor.learnThread, nullptr);
    };

    int recordingsEnded = 0, capturesAnalysed = 0;
    for (int round = 0; round < 50; ++round)
    {
        SCOPED_TRACE (testing::Message() << "round " << round);
        processor.apvts.getRawParameterValue (ids::learnsec)->store (0.0f);

        if (round % 10 == 3)
        {
            auto& capture = processor.capture;
            capture.toggleArmed();
            ASSERT_TRUE (testlearn::pumpUntil ("4.5 seconds in the capture",
                                               [&] { return (double) testlearn::capturedSamples (capture) > 4.5 * rate; }));
            capture.toggleArmed();
            EXPECT_TRUE (processor.startOrStopLearn());
            EXPECT_EQ (stateOf (processor), LearnState::analysing);
            ++capturesAnalysed;
            testlearn::pumpFor (randomMs (200));
            stop();
            testlearn::pumpFor (30); // the last chunks reach the store
            capture.clear();
            continue;
        }

        EXPECT_TRUE (processor.startOrStopLearn());
        testlearn::pumpFor (randomMs (20));
        stop();

        const auto before = audio.played();
        EXPECT_TRUE (processor.startOrStopLearn()) << "START right after STOP";
        EXPECT_EQ (stateOf (processor), LearnState::listening);
        if (round % 10 == 7)
        {
            ASSERT_TRUE (testlearn::pumpUntil ("the recording to end",
                                               [&] { return stateOf (processor) != LearnState::listening; }));
            EXPECT_GE (audio.played() - before + block, (long long) processor.learnTarget) << "the recording ended early";
            EXPECT_EQ (processor.learnWritePos.load(), processor.learnTarget);
            ++recordingsEnded;
            testlearn::pumpFor (randomMs (100));
        }
        else
        {
            testlearn::pumpFor (randomMs (30));
            EXPECT_LE (processor.learnWritePos.load(), processor.learnTarget);
        }
        stop();
        if (random() % 2 == 0)
        {
            EXPECT_TRUE (processor.startOrStopLearn());
            stop();
        }
    }
    audio.stop();

    EXPECT_EQ (recordingsEnded, 5);
    EXPECT_EQ (capturesAnalysed, 5);
    EXPECT_TRUE (isIdle (processor));
}

TEST (LearnControlThreads, DestroyedWhileListeningOrAnalysing)
{
    const auto voice = testlearn::steadyVoice (8.0, lowRate);
    for (const bool analysing : { false, true })
    {
        SCOPED_TRACE (analysing ? "analysing" : "listening");
        auto rig = std::make_unique<testplugin::ProcessorRig> (lowRate, lowBlock);
        auto& processor = *rig->processor;
        if (analysing)
        {
            ASSERT_TRUE (testplugin::captureVoice (*rig, { voice }, (std::int64_t) voice.size(),
                                                   testplugin::AfterCapture::disarmed));
        }

        ASSERT_TRUE (processor.startOrStopLearn());
        {
            HostAudio audio (*rig, voice, lowBlock);
            if (analysing)
            {
                ASSERT_TRUE (testlearn::pumpUntil ("the analysis to pass 15 %",
                                                   [&] { return processor.learnProgress.load() >= 0.15f; }));
            }
            else
            {
                ASSERT_TRUE (testlearn::pumpUntil ("the recording to start",
                                                   [&] { return processor.learnWritePos.load() > 0u; }));
            }
        } // the host stops its audio before it destroys the plug-in
        EXPECT_EQ (stateOf (processor), analysing ? LearnState::analysing : LearnState::listening);

        testplugin::ForcedStopWatch forcedStops;
        rig->processor.reset();
        EXPECT_EQ (forcedStops.killed(), 0) << "a thread of the processor did not answer its cancel flag";
        testlearn::pumpFor (50); // nothing posted before may reach the destroyed processor
    }
}

enum class RestoreMoment
{
    listening,
    analysing,
    handedOver // the worker delivered; the message thread has not taken the result yet
};

// A host opening a saved song while LEARN runs: the restored parameters and learned
// result stay, and the LEARN ends without applying anything.
TEST (LearnControlThreads, RestoreWhileLearnRunsIsNotUndone)
{
    const auto saved = testlearn::songSavedWithOtherKnobs();
    const auto voice = testlearn::steadyVoice (5.0, lowRate);

    for (const auto moment : { RestoreMoment::listening, RestoreMoment::analysing, RestoreMoment::handedOver })
    {
        SCOPED_TRACE ((int) moment);
        testplugin::ProcessorRig rig (lowRate, lowBlock);
        auto& processor = *rig.processor;
        if (moment != RestoreMoment::listening)
        {
            ASSERT_TRUE (testplugin::captureVoice (rig, { voice }, (std::int64_t) voice.size(),
                                                   testplugin::AfterCapture::disarmed));
        }

        ASSERT_TRUE (processor.startOrStopLearn());
        HostAudio audio (rig, voice, lowBlock);
        if (moment == RestoreMoment::listening)
        {
            ASSERT_TRUE (testlearn::pumpUntil ("the recording to start",
                                               [&] { return processor.learnWritePos.load() > 0u; }));
        }
        else if (moment == RestoreMoment::analysing)
        {
            ASSERT_TRUE (testlearn::pumpUntil ("the analysis to pass 15 %",
                                               [&] { return processor.learnProgress.load() >= 0.15f; }));
        }
        else
        {
            ASSERT_TRUE (testlearn::waitForHandOver (processor));
        }

        processor.setStateInformation (saved.getData(), (int) saved.getSize());
        ASSERT_TRUE (testlearn::pumpUntil ("LEARN to end with no result left to take", [&]
                                           { return isIdle (processor) && testlearn::pendingOf (processor) == nullptr; }));
        testlearn::pumpFor (200);
        audio.stop();

        EXPECT_EQ (processor.learnThread, nullptr);
        EXPECT_EQ (testplugin::valueOf (processor, ids::harmonics), 70.0f);
        EXPECT_EQ (testplugin::valueOf (processor, ids::sib), 9.0f);
        EXPECT_EQ (testplugin::valueOf (processor, ids::dynamics), 4.5f);
        EXPECT_FALSE (testlearn::learnedOf (processor));
        EXPECT_FALSE (testlearn::failedOf (processor));
        EXPECT_EQ (testlearn::savedLearnedChildren (processor), 0);
    }
}

// STOP cannot take back a result the worker already delivered: that one lands. A
// result that arrives after a newer LEARN began belongs to nobody and is discarded,
// while the newer LEARN carries on.
TEST (LearnControlThreads, ResultOfAStoppedLearnNeverReachesANewerOne)
{
    const auto voice = testlearn::steadyVoice (5.0, lowRate);
    for (const bool startAgain : { false, true })
    {
        SCOPED_TRACE (startAgain ? "STOP, then a new LEARN" : "STOP");
        testplugin::ProcessorRig rig (lowRate, lowBlock);
        auto& processor = *rig.processor;
        ASSERT_TRUE (testplugin::captureVoice (rig, { voice }, (std::int64_t) voice.size(),
                                               testplugin::AfterCapture::disarmed));
        testlearn::GestureLog log (processor);

        ASSERT_TRUE (processor.startOrStopLearn());
        ASSERT_TRUE (testlearn::waitForHandOver (processor));
        const auto handed = testlearn::pendingOf (processor);
        EXPECT_FALSE (processor.startOrStopLearn());
        if (startAgain)
        {
            processor.capture.clear();
            EXPECT_TRUE (processor.startOrStopLearn());
            EXPECT_EQ (stateOf (processor), LearnState::listening);
        }

        ASSERT_TRUE (testlearn::pumpUntil ("the handed-over result to be taken",
                                           [&] { return testlearn::pendingOf (processor) == nullptr; }));
        testlearn::pumpFor (100);

        if (startAgain)
        {
            EXPECT_EQ (stateOf (processor), LearnState::listening);
            EXPECT_FALSE (testlearn::learnedOf (processor));
            EXPECT_FALSE (testlearn::failedOf (processor));
            EXPECT_EQ (log.totalBegins(), 0);
            EXPECT_EQ (testlearn::savedLearnedChildren (processor), 0);
            processor.startOrStopLearn();
        }
        else
        {
            EXPECT_TRUE (isIdle (processor));
            ASSERT_TRUE (learn::isUsable (*handed)) << handed->message;
            EXPECT_EQ (testlearn::learnedOf (processor), handed);
            expectApplied (processor, *handed, log, 1);
            EXPECT_EQ (testlearn::savedLearnedChildren (processor), 1);
        }
    }
}
} // namespace

// A worker that outlasts its wait is let go, not killed: here it is held at its
// hand-over by a thread that takes resultLock while the analysis runs and keeps it for
// a second, far past the wait the test gives it, while the host's thread deletes the
// processor. The deletion waits only for
// the hand-over in flight; the worker then finishes on its own, reaching nothing of the
// processor (the sanitizer builds watch for that).
TEST (LearnControlThreads, AWorkerThatOutlastsItsWaitIsLetGoNotKilled)
{
    auto rig = std::make_unique<testplugin::ProcessorRig> (lowRate, lowBlock);
    auto& processor = *rig->processor;
    const auto voice = testlearn::steadyVoice (5.0, lowRate);
    ASSERT_TRUE (testplugin::captureVoice (*rig, { voice }, (std::int64_t) voice.size(),
                                           testplugin::AfterCapture::disarmed));
    processor.learnShared->stopWaitMs = 50;
    const std::weak_ptr<VireluneProcessor::LearnShared> shared = processor.learnShared;

    ASSERT_TRUE (processor.startOrStopLearn());
    std::atomic<bool> holding { false }, deleting { false };
    testwait::Worker blocker ([&]
    {
        const juce::ScopedLock held (processor.resultLock);
        holding.store (true);
        if (testwait::until ("the deletion to begin", [&] { return deleting.load(); }))
            std::this_thread::sleep_for (std::chrono::seconds (1));
    });
    ASSERT_TRUE (testwait::until ("the lock to be held", [&] { return holding.load(); }));
    ASSERT_TRUE (testwait::until ("the analysis to end", [&] { return processor.learnProgress.load() >= 1.0f; }));

    testplugin::ForcedStopWatch forcedStops;
    testwait::Worker host ([&]
    {
        deleting.store (true);
        rig.reset();
    });
    ASSERT_TRUE (testlearn::pumpUntil ("the deletion to end", [&] { return host.finished(); }));
    ASSERT_TRUE (host.join ("the host's thread to end"));
    ASSERT_TRUE (blocker.join ("the lock to be let go"));
    EXPECT_TRUE (testwait::until ("the worker to finish and let go of what it shares",
                                  [&] { return shared.expired(); }));
    EXPECT_EQ (forcedStops.killed(), 0);
    testlearn::pumpFor (50); // the update it posted before the processor went reaches nothing
}
