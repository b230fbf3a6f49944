// The processor where a host goes beyond what the plug-in serves: a sample rate outside
// the range (the output is then the input, with no latency, and neither the capture nor
// LEARN takes anything) and song positions too far out to follow (the engine runs on
// its own clock, and nothing is captured or recorded).
#include "learn/LearnFixture.h"
#include "learn/analysis/Analysis.h"
#include "plugin_support/TakeScreenRig.h"
#include "support/Analysis.h"
#include "support/Signals.h"
#include "takes/TakesFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr int block = 512;

std::vector<float> voiceAt (double rate, int length)
{
    testsignals::GlottalVoice voice;
    voice.sampleRate = rate;
    voice.pitchHz = testsignals::steadyPitch (220.0);
    return testsignals::glottalVoice (voice, length);
}

struct RateCase
{
    double rate;
    int latency;       // what the host is told
    bool passesInput;  // the output is the input itself
    bool takesVoice;   // the capture and LEARN work at this rate
};

class ProcessorRate : public ::testing::TestWithParam<RateCase> {};

TEST_P (ProcessorRate, ServesOnlyTheRatesHostsUse)
{
    const auto c = GetParam();
    testplugin::ProcessorRig rig (c.rate, block);
    auto& processor = *rig.processor;
    EXPECT_EQ (processor.getLatencySamples(), c.latency);

    processor.capture.toggleArmed();
    constexpr int blocks = 40;
    const auto input = voiceAt (48000.0, blocks * block);
    for (int k = 0; k < blocks; ++k)
    {
        const auto out = rig.process (input.data() + k * block, block);
        if (! c.passesInput)
            continue;
        for (int i = 0; i < block; ++i)
        {
            ASSERT_EQ (out.getSample (0, i), input[(std::size_t) (k * block + i)]) << "block " << k << " sample " << i;
            ASSERT_EQ (out.getSample (1, i), input[(std::size_t) (k * block + i)]) << "block " << k << " sample " << i;
        }
    }
    ASSERT_TRUE (testtakes::drain (processor.capture));

    std::vector<float> captured;
    std::int64_t start = -1;
    double rate = 0.0;
    EXPECT_EQ (processor.capture.snapshot (captured, start, rate), c.takesVoice);
    EXPECT_EQ (processor.capture.state().lastSample.load(), c.takesVoice ? blocks * block - 1 : -1);

    EXPECT_TRUE (processor.startOrStopLearn());
    if (c.takesVoice)
    {
        EXPECT_EQ (testlearn::stateOf (processor), LearnState::listening);
        processor.startOrStopLearn();
        return;
    }
    EXPECT_EQ (testlearn::stateOf (processor), LearnState::idle) << "nothing is recorded";
    const auto failed = testlearn::failedOf (processor);
    ASSERT_NE (failed, nullptr);
    EXPECT_EQ (failed->message, virelune::learn::messages::rateNotServed);
}

INSTANTIATE_TEST_SUITE_P (Rates, ProcessorRate, ::testing::Values (
    RateCase { 7999.0, 0, true, false },
    RateCase { 8000.0, 1216, false, true },
    RateCase { 768000.0, 116352, false, true },
    RateCase { 768001.0, 0, true, false },
    RateCase { 1.0, 0, true, false },
    // No rate at all: the engine runs at its default of 48 kHz, but there is no rate to
    // capture or record at.
    RateCase { 0.0, 7272, false, false }));

// What the TAKES screen shows after a song played at a rate outside the range.
TEST (ProcessorRate, TheTakesScreenSaysNothingIsCaptured)
{
    testplugin::TakeScreenRig s;
    s.processor.prepareToPlay (768001.0, block);
    s.processor.capture.toggleArmed();
    const auto input = voiceAt (48000.0, 20 * block);
    for (int k = 0; k < 20; ++k)
        s.rig.process (input.data() + k * block, block);
    ASSERT_TRUE (testtakes::drain (s.processor.capture));

    EXPECT_EQ (s.view.statusLine().text, "REC: PLAY THE SONG, THEN EXPORT");
    testtakes::TempFolder temp;
    s.view.chooseFolder = [] {}; // no dialog: the folder comes straight below
    TakeView::menuChosen (&s.view, 1);
    TakeView::folderChosen (&s.view, temp.folder);
    EXPECT_EQ (s.view.message, "NOTHING CAPTURED: ARM REC, PLAY THE SONG, THEN EXPORT");
}

// A capture taken at a served rate is emptied when the host moves to one outside the
// range, even by less than the half hertz that keeps it otherwise.
TEST (ProcessorRate, ACaptureEndsAtTheEdgeOfTheRange)
{
    testplugin::ProcessorRig rig (8000.0, block);
    auto& capture = rig.processor->capture;
    capture.toggleArmed();
    const auto input = voiceAt (8000.0, 10 * block);
    for (int k = 0; k < 10; ++k)
        rig.process (input.data() + k * block, block);
    ASSERT_TRUE (testtakes::drain (capture));
    ASSERT_EQ (capture.state().lastSample.load(), 10 * block - 1);

    rig.processor->prepareToPlay (7999.7, block);
    EXPECT_EQ (capture.state().lastSample.load(), -1);
    EXPECT_TRUE (capture.state().blocks.empty());
}

// ---- song positions ----

class FarSongPosition : public ::testing::TestWithParam<long long> {};

TEST_P (FarSongPosition, CountsAsNoPosition)
{
    const long long position = GetParam();
    testplugin::ProcessorRig rig (48000.0, block);
    auto& processor = *rig.processor;
    processor.capture.toggleArmed();
    ASSERT_TRUE (processor.startOrStopLearn());
    ASSERT_EQ (testlearn::stateOf (processor), LearnState::listening);

    const auto input = voiceAt (48000.0, block);
    juce::MidiBuffer midi;
    for (int k = 0; k < 30; ++k)
    {
        // The host stays at that position; a buffer longer than the prepared block is
        // served in slices with positions of their own.
        rig.playHead.timeInSamples = position;
        juce::AudioBuffer<float> buffer (2, k % 2 == 0 ? block : 3 * block);
        buffer.clear();
        buffer.copyFrom (0, 0, input.data(), block);
        processor.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
    }
    ASSERT_TRUE (testtakes::drain (processor.capture));

    EXPECT_EQ (processor.capture.state().lastSample.load(), -1) << "nothing captured";
    EXPECT_EQ (processor.learnWritePos.load(), 0u) << "nothing recorded";
    EXPECT_FALSE (processor.doubler.aligned);
    processor.startOrStopLearn();
}

INSTANTIATE_TEST_SUITE_P (Positions, FarSongPosition,
                          ::testing::Values (4611686018428436464LL, std::numeric_limits<long long>::max() - 100,
                                             virelune::Doubler::songPositionLimit + 1));

} // namespace
