// The LEARN button and BACK TO LEARNED VALUES called as the editor calls them, on the
// message thread, with blocks processed in between: the length of a live recording,
// when a song position lets it record, when the TAKES capture is analysed instead,
// and the values put back.
#include "learn/LearnFixture.h"
#include "learn/LearnThread.h"
#include "plugin_support/CapturePlayback.h"
#include "plugin_support/ParameterAccess.h"
#include "processor/ParameterIds.h"
#include "support/LearnedResults.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ids = virelune::ids;
using testlearn::stateOf;

namespace
{
// One row gives the expected recording length in samples, which is the chosen number of seconds
// times the host rate, so 10 s at 48 kHz is 480000.
struct LengthCase
{
    double rate;
    float learnTime; // the raw value of "learnsec"
    std::uint64_t target;
};

// The settings 0, 1, 2 and 3 stand for 10, 20, 30 and 60 s. Values outside that range go to the
// nearest end, so 7 records as long as 3 and -2 as long as 0. A fraction is cut off, not rounded:
// 2.9 gives 1440000 samples, the 30 s of setting 2.
TEST (LearnControl, LiveRecordingLengthFollowsLearnTime)
{
    const LengthCase cases[] = {
        { 48000.0, 0.0f, 480000 },   { 48000.0, 1.0f, 960000 },  { 48000.0, 2.0f, 1440000 },
        { 48000.0, 3.0f, 2880000 },  { 48000.0, 7.0f, 2880000 }, { 48000.0, -2.0f, 480000 },
        { 48000.0, 2.9f, 1440000 },  { 44100.0, 1.0f, 882000 },
        { 48000.0, std::numeric_limits<float>::quiet_NaN(), 960000 }, // read as the default, 20 s
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, learnsec " << c.learnTime);
        testplugin::ProcessorRig rig (c.rate);
        auto& processor = *rig.processor;
        // Storing into the raw atomic goes around the parameter's own range, which is how 7, -2
        // and NaN can reach the processor at all.
        processor.apvts.getRawParameterValue (ids::learnsec)->store (c.learnTime);

        EXPECT_TRUE (processor.startOrStopLearn());
        EXPECT_EQ (stateOf (processor), LearnState::listening);
        EXPECT_EQ (processor.learnTarget, c.target);
        EXPECT_EQ (processor.learnWritePos.load(), 0u);
        EXPECT_GE (processor.learnBuffer.size(), (std::size_t) (60.0 * c.rate)) << "room for the longest recording";
        // A live recording needs no worker while it is listening; one exists only once there are
        // samples to analyse.
        EXPECT_EQ (processor.learnThread, nullptr);

        EXPECT_FALSE (processor.startOrStopLearn()) << "the second press is a STOP";
        EXPECT_EQ (stateOf (processor), LearnState::idle);
    }
}

// The buffer is made once, for the longest recording, and kept: a new LEARN after a
// STOP writes into the very same memory.
TEST (LearnControl, RecordingBufferIsKeptFromOneLearnToTheNext)
{
    testplugin::ProcessorRig rig;
    auto& processor = *rig.processor;
    // The shortest setting comes first and the longest second. A buffer sized to its target would
    // have to grow from 480000 to 2880000 samples, and the size check below would catch it.
    processor.apvts.getRawParameterValue (ids::learnsec)->store (0.0f);
    processor.startOrStopLearn();
    const float* memory = processor.learnBuffer.data();
    const auto size = processor.learnBuffer.size();
    // The same call starts and stops, so without this STOP the next press would end the recording
    // instead of beginning a new one.
    processor.startOrStopLearn();

    processor.apvts.getRawParameterValue (ids::learnsec)->store (3.0f);
    processor.startOrStopLearn();
    EXPECT_EQ (processor.learnBuffer.data(), memory);
    EXPECT_EQ (processor.learnBuffer.size(), size);
    processor.startOrStopLearn();
}

struct PositionCase
{
    const char* what;
    bool present, playing, hasTime;
    bool records;
};

// Each of the first three rows turns off just one of the three conditions, so each is shown to be
// enough on its own to hold the recording back.
TEST (LearnControl, RecordsOnlyWhileTheHostPlaysWithASongPosition)
{
    const PositionCase cases[] = {
        { "transport stopped", true, false, true, false },
        { "no position from the play head", false, true, true, false },
        { "no time in samples", true, true, false, false },
        { "playing", true, true, true, true },
    };
    const auto voice = testsignals::sine (220.0, 48000.0, 512, 0.5f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        testplugin::ProcessorRig rig;
        auto& processor = *rig.processor;
        rig.playHead.present = c.present;
        rig.playHead.playing = c.playing;
        rig.playHead.hasTime = c.hasTime;

        processor.startOrStopLearn();
        for (int block = 0; block < 20; ++block)
            rig.process (voice.data(), 512);

        // Blocks that are not recorded do not end the LEARN; it goes on listening until the host
        // plays.
        EXPECT_EQ (stateOf (processor), LearnState::listening);
        EXPECT_EQ (processor.learnWritePos.load(), c.records ? 20u * 512u : 0u);
        // "learnsec" is left at its default here, so the target is 960000 samples and 20 blocks of
        // 512 make 10240 / 960000, about 0.011.
        EXPECT_FLOAT_EQ (processor.learnProgress.load(), c.records ? 20.0f * 512.0f / 960000.0f : 0.0f);
        if (c.records)
        {
            // Sample 700 lies in the second block, at 700 - 512 = 188, so this fails if blocks
            // overlap, leave a gap or are altered on the way in.
            EXPECT_EQ (processor.learnBuffer[700], voice[700 - 512]);
        }
        processor.startOrStopLearn();
    }
}

struct CaptureCase
{
    double captureRate;
    std::int64_t samples;
    bool analysed; // else a live recording starts
    double total;  // seconds the analysis reports
};

// The processor runs at 48 kHz; 4 s are counted at that rate whatever the capture's.
TEST (LearnControl, CaptureOfMoreThanFourSecondsIsAnalysedAtItsOwnRate)
{
    // The limit is 4 * 48000 = 192000 samples and must be exceeded. At 44.1 kHz those 192000
    // samples last about 4.35 s and still lead to a live recording, while one more sample is
    // analysed, with its length worked out at 44.1 kHz.
    const CaptureCase cases[] = {
        { 48000.0, 192000, false, 0.0 },
        { 48000.0, 192001, true, 192001.0 / 48000.0 },
        { 44100.0, 192000, false, 0.0 },
        { 44100.0, 192001, true, 192001.0 / 44100.0 },
    };
    const auto voice = testlearn::steadyVoice (5.0, 48000.0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.samples << " samples captured at " << c.captureRate << " Hz");
        testplugin::ProcessorRig rig (48000.0);
        auto& processor = *rig.processor;
        ASSERT_TRUE (testplugin::captureVoice (rig, { voice }, c.samples, testplugin::AfterCapture::disarmed));
        // The rig captures at 48 kHz in every row; only the rate noted with the capture is changed
        // afterwards, so the sample count stays as asked.
        processor.capture.state().sampleRate.store (c.captureRate);

        EXPECT_TRUE (processor.startOrStopLearn());
        if (! c.analysed)
        {
            EXPECT_EQ (stateOf (processor), LearnState::listening);
            EXPECT_EQ (processor.learnThread, nullptr);
            processor.startOrStopLearn();
            continue;
        }

        EXPECT_EQ (stateOf (processor), LearnState::analysing);
        ASSERT_NE (processor.learnThread, nullptr);
        EXPECT_EQ (processor.learnThread->sampleRate, c.captureRate);
        // The wait has to run the message loop, because the worker only hands its result over and
        // the message thread takes it.
        ASSERT_TRUE (testlearn::pumpUntil ("LEARN to end", [&] { return stateOf (processor) == LearnState::idle; }));

        auto result = testlearn::learnedOf (processor);
        // Whether the voice is accepted does not matter here, as a refused result carries the
        // analysed length too.
        if (result == nullptr)
            result = testlearn::failedOf (processor);
        ASSERT_NE (result, nullptr);
        EXPECT_DOUBLE_EQ (result->total, c.total);
        EXPECT_EQ (processor.learnThread, nullptr);
    }
}

// A capture longer than a minute is analysed over its busiest minute: here the voice
// sings only in the last 62 s of 75.
TEST (LearnControl, LongCaptureIsAnalysedOverItsBusiestMinute)
{
    constexpr double rate = 16000.0;
    testplugin::ProcessorRig rig (rate);
    auto& processor = *rig.processor;
    auto voice = testlearn::steadyVoice (75.0, rate);
    // The silence covers the first 208000 samples, which leaves room for a full minute inside the
    // singing.
    std::fill (voice.begin(), voice.begin() + (std::ptrdiff_t) (13.0 * rate), 0.0f);
    ASSERT_TRUE (testplugin::captureVoice (rig, { voice }, (std::int64_t) voice.size(),
                                           testplugin::AfterCapture::disarmed));

    processor.startOrStopLearn();
    ASSERT_TRUE (testlearn::pumpUntil ("LEARN to end", [&] { return stateOf (processor) == LearnState::idle; }));
    const auto result = testlearn::learnedOf (processor);
    ASSERT_NE (result, nullptr) << testlearn::failureOf (processor);
    EXPECT_DOUBLE_EQ (result->total, 60.0);
    // The total alone would be 60 s for any minute chosen. The voiced time shows which one it was:
    // the first minute would hold only about 47 s of voice.
    EXPECT_NEAR (result->voiced, 60.0, 0.5);
}

struct BackCase
{
    const char* what;
    bool learned;
    float harmonics, sib, dynamics, breath;
};

TEST (LearnControl, BackToLearnedValuesSetsEachValueAsOneGesture)
{
    const auto learned = testlearn::usableResult();
    const BackCase cases[] = {
        { "no learned result", false, 25.0f, 0.0f, 1.5f, 0.03f },
        { "a learned result", true, learned.sHarm, learned.sSib, learned.sDyn, learned.sBreath },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        testplugin::ProcessorRig rig;
        auto& processor = *rig.processor;
        // The starting values differ from those expected in the first row, so a call that did
        // nothing would fail there.
        rig.set (ids::harmonics, 80.0f);
        rig.set (ids::sib, 10.0f);
        rig.set (ids::dynamics, 5.0f);
        processor.learnedBreath.store (0.05f);
        if (c.learned)
        {
            // learnedResult is shared under resultLock, and the guard's scope ends before
            // applyLearned is called.
            const juce::ScopedLock guard (processor.resultLock);
            processor.learnedResult = std::make_shared<const virelune::learn::Result> (learned);
        }

        // The log begins after the values above are set, so it counts only the gestures made by
        // applyLearned.
        testlearn::GestureLog log (processor);
        processor.applyLearned();

        testlearn::expectLearnedValues (processor, log, c.harmonics, c.sib, c.dynamics, c.breath, 1);
    }
}
} // namespace
