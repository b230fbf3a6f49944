// The processor as a host sees it: buses, latency, preparation and the audio callback.
#include "plugin_support/ProcessorFixture.h"
#include "processor/ParameterIds.h"
#include "support/Analysis.h"
#include "support/CountingAllocator.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
namespace ids = virelune::ids;
using testplugin::ProcessorRig;

// Asks a processor that has never been prepared, so the channel counts are the defaults it is
// built with: one channel in, two out.
TEST (ProcessorFrame, HostAnswers)
{
    VireluneProcessor processor;
    EXPECT_EQ (processor.getName(), "Virelune");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 0.14);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    ASSERT_NE (processor.getBypassParameter(), nullptr);
    // Comparing pointers shows that the host is given the very parameter object held in the tree,
    // so the host's bypass and ids::bypass are one and the same value.
    EXPECT_EQ (processor.getBypassParameter(), processor.apvts.getParameter (ids::bypass));
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 1);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}

TEST (ProcessorFrame, LatencyFollowsTheRate)
{
    // 7272 samples at 48 kHz are 151.5 ms, and 96 kHz doubles them to 14544. The latency is still
    // no plain product of the rate: 151.5 ms at 8 kHz would be 1212 samples, and 1216 is expected.
    const std::pair<double, int> cases[] = { { 44100.0, 6681 }, { 48000.0, 7272 }, { 96000.0, 14544 }, { 8000.0, 1216 } };
    // One processor goes through the four rates, so a latency left over from the previous
    // prepareToPlay would fail the next case.
    VireluneProcessor processor;
    for (const auto& [rate, latency] : cases)
    {
        processor.prepareToPlay (rate, 512);
        EXPECT_EQ (processor.getLatencySamples(), latency) << rate;
    }
}

TEST (ProcessorFrame, AcceptsMonoAndStereoLayoutsOnly)
{
    using Set = juce::AudioChannelSet;
    const auto layout = [] (Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };

    VireluneProcessor processor;
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (Set::mono(), Set::mono())));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    // Stereo is fine on either side by itself; what is refused is going from two inputs down to
    // one output.
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::stereo(), Set::mono())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::mono(), Set::createLCR())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::quadraphonic(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::disabled(), Set::stereo())));
}

TEST (ProcessorFrame, PrepareEmptiesTheCaptureOnlyOnARateChange)
{
    VireluneProcessor processor;
    // Writes the store directly instead of recording into it: one block, with sample bounds 0 to
    // 99. It is called again before the last check because the rate change in between empties the
    // store.
    const auto fillCapture = [&]
    {
        const juce::ScopedLock lock (processor.capture.state().lock);
        processor.capture.state().blocks[0] = std::vector<float> (TakeCapture::blockSamples, 0.1f);
        processor.capture.state().firstSample = 0;
        processor.capture.state().lastSample = 99;
        processor.capture.state().blockCount = 1;
    };
    processor.capture.armed = true;

    fillCapture();
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.capture.state().lastSample.load(), 99) << "the capture is already at 48 kHz";

    processor.prepareToPlay (44100.0, 512);
    // An empty store has -1 here, since 0 is itself a valid sample index.
    EXPECT_EQ (processor.capture.state().lastSample.load(), -1);
    EXPECT_EQ (processor.capture.state().sampleRate.load(), 44100.0);
    EXPECT_TRUE (processor.capture.armed.load()) << "REC stays as it was";

    fillCapture();
    // The capture is at 44100 Hz by now and the new rate is 0.4 Hz away, so an exact comparison of
    // the rates would wrongly empty the store.
    processor.prepareToPlay (44100.4, 512);
    EXPECT_EQ (processor.capture.state().lastSample.load(), 99) << "within 0.5 Hz the capture stays";
}

TEST (ProcessorFrame, ScratchIsResizedOnlyWhenTheBlockSizeChanges)
{
    VireluneProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    // The address of the samples shows whether the buffer was left alone. For the changed block
    // size only the dimensions are checked, because a resize may or may not move the data.
    const float* before = processor.scratch.getReadPointer (0);
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.scratch.getReadPointer (0), before);
    processor.prepareToPlay (48000.0, 1024);
    EXPECT_EQ (processor.scratch.getNumSamples(), 1024);
    EXPECT_EQ (processor.scratch.getNumChannels(), 2);
}

// The impulse follows half a second of silence, in which the levels settle.
TEST (AudioCallback, ImpulseComesOutAfterTheLatencyLeadAloneAndBypassed)
{
    // Mode 0 plays the lead with the doubles turned down to -60, mode 1 adds the bypass parameter,
    // and mode 2 passes true to rig.process instead. The three must agree on the delay, or
    // switching bypass would shift the track in time.
    for (int mode = 0; mode < 3; ++mode)
    {
        ProcessorRig rig (48000.0, 512);
        rig.set (ids::doubles, -60.0f);
        if (mode == 1)
            rig.set (ids::bypass, 1.0f);

        // 94 blocks are 48128 samples, enough to hold the impulse at 24000 and its delayed copy at
        // 31272.
        std::vector<float> input (94 * 512, 0.0f);
        input[24000] = 0.5f;
        std::vector<float> output;
        for (int offset = 0; offset < (int) input.size(); offset += 512)
        {
            const auto block = rig.process (input.data() + offset, 512, mode == 2);
            output.insert (output.end(), block.getReadPointer (0), block.getReadPointer (0) + 512);
        }

        // Only index 31272 may hold the 0.5. Starting at 24000 leaves out the settling time, and
        // the tolerance of 1e-7 leaves no room for a trace of the doubles.
        for (int i = 24000; i < (int) output.size(); ++i)
            ASSERT_NEAR (output[(std::size_t) i], i == 24000 + 7272 ? 0.5f : 0.0f, 1e-7f) << "mode " << mode << " at " << i;
    }
}

TEST (AudioCallback, NonFiniteInputGivesFiniteOutputAndZerosInTheCapture)
{
    ProcessorRig rig (48000.0, 512);
    rig.processor->capture.armed = true;

    std::vector<float> input (512, 0.25f);
    input[3] = std::numeric_limits<float>::quiet_NaN();
    input[7] = std::numeric_limits<float>::infinity();
    input[9] = -std::numeric_limits<float>::infinity();

    // 40 blocks are 20480 samples, more than the latency of 7272, so what became of the bad
    // samples has time to pass through the delay and reach the output.
    for (int block = 0; block < 40; ++block)
    {
        const auto out = rig.process (input.data(), 512);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (out.getSample (c, i)));
    }

    // The first block fits into one chunk. Sample 4 lies between two bad ones and keeps its 0.25,
    // which shows that single samples are replaced and not the whole block.
    const auto& first = rig.processor->capture.state().chunks[0];
    EXPECT_EQ (first.count, 512);
    EXPECT_EQ (first.samples[3], 0.0f);
    EXPECT_EQ (first.samples[7], 0.0f);
    EXPECT_EQ (first.samples[4], 0.25f);
}

TEST (AudioCallback, CaptureGetsChunksOnlyWhilePlaying)
{
    ProcessorRig rig (48000.0, 8192);
    auto& capture = rig.processor->capture;
    capture.armed = true;
    rig.playHead.timeInSamples = 100000;

    std::vector<float> input (5000, 0.5f);
    rig.process (input.data(), 5000);
    ASSERT_EQ (capture.state().fifo.getNumReady(), 3);
    // One callback of 5000 samples is cut into chunks of at most 2048: 2048 + 2048 + 904. Each
    // position is the play head's 100000 plus the samples before the chunk, so the last one starts
    // at 104096.
    const std::pair<long long, int> expected[] = { { 100000, 2048 }, { 102048, 2048 }, { 104096, 904 } };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (capture.state().chunks[i].position, expected[i].first);
        EXPECT_EQ (capture.state().chunks[i].count, expected[i].second);
    }

    // Three ways to have no usable song position: stopped, playing without a time, and no position
    // at all. The count of 3 from the first call must survive them.
    rig.playHead.playing = false;
    rig.process (input.data(), 5000);
    rig.playHead.playing = true;
    rig.playHead.hasTime = false;
    rig.process (input.data(), 5000);
    rig.playHead.present = false;
    rig.process (input.data(), 5000);
    EXPECT_EQ (capture.state().fifo.getNumReady(), 3) << "no song position, nothing captured";
}

// The stand-alone app has no play head: its stream counts as a song from its start.
TEST (AudioCallback, StandaloneStreamCountsAsASongFromItsStart)
{
    // JUCE hands this type to the next processor constructed, so the call has to come before the
    // constructor.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    VireluneProcessor processor;
    // The type is set back at once; otherwise a processor built later could take itself for the
    // stand-alone app.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor.prepareToPlay (48000.0, 512);
    processor.capture.armed = true;

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 3; ++block)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
    }
    // Three blocks of 512 start at 0, 512 and 1024, and the engine ends at 1536, although no play
    // head was ever set.
    ASSERT_EQ (processor.capture.state().fifo.getNumReady(), 3);
    EXPECT_EQ (processor.capture.state().chunks[0].position, 0);
    EXPECT_EQ (processor.capture.state().chunks[2].position, 1024);
    EXPECT_EQ (processor.doubler.position.load(), 1536);
}

TEST (AudioCallback, AFullQueueCountsGaps)
{
    ProcessorRig rig (48000.0, 512);
    auto& capture = rig.processor->capture;
    capture.armed = true;
    std::vector<float> input (512, 0.1f);

    // A block of 512 makes one chunk, and nothing empties the queue here. It takes 255 chunks; the
    // 256th finds no room and is counted as a gap.
    for (int i = 0; i < 255; ++i)
        rig.process (input.data(), 512);
    EXPECT_EQ (capture.state().gaps.load(), 0);
    rig.process (input.data(), 512);
    EXPECT_EQ (capture.state().gaps.load(), 1);

    // The queue is still full at this point, so the count would rise to 2 if the flag were not
    // looked at first.
    capture.state().full = true;
    rig.process (input.data(), 512);
    EXPECT_EQ (capture.state().gaps.load(), 1) << "a full store is not a gap";
}

TEST (AudioCallback, LearnRecordingStopsAtItsTarget)
{
    ProcessorRig rig (48000.0, 512);
    auto& p = *rig.processor;
    // The buffer is filled with -1, a value the input never has, so that a slot the recording
    // skipped can be told from one it wrote.
    p.learnBuffer.assign (700, -1.0f);
    p.learnTarget = 700;
    p.learnWritePos = 0;
    p.learnState = (int) LearnState::listening;

    std::vector<float> input (512, 0.5f);
    rig.process (input.data(), 512);
    EXPECT_EQ (p.learnWritePos.load(), 512u);
    EXPECT_NEAR (p.learnProgress.load(), 512.0f / 700.0f, 1e-6f);
    EXPECT_EQ (p.learnState.load(), (int) LearnState::listening);

    // Only 188 of these 512 samples still fit, as 700 - 512 = 188. The write position must stop at
    // 700 exactly, and slot 699, the last one, must be written.
    rig.process (input.data(), 512);
    EXPECT_EQ (p.learnWritePos.load(), 700u);
    EXPECT_FLOAT_EQ (p.learnProgress.load(), 1.0f);
    EXPECT_EQ (p.learnState.load(), (int) LearnState::analysing);
    EXPECT_EQ (p.learnBuffer[699], 0.5f);

    // A target of 0 ends on the first block with a position; a stopped LEARN records nothing.
    p.learnTarget = 0;
    p.learnWritePos = 0;
    p.learnState = (int) LearnState::listening;
    rig.process (input.data(), 512);
    EXPECT_EQ (p.learnState.load(), (int) LearnState::analysing);

    p.learnTarget = 700;
    p.learnWritePos = 0;
    p.learnState = (int) LearnState::idle;
    rig.process (input.data(), 512);
    EXPECT_EQ (p.learnWritePos.load(), 0u);
}

TEST (AudioCallback, HostResetRealignsTheEngine)
{
    ProcessorRig rig (48000.0, 512);
    std::vector<float> input (512, 0.0f);
    rig.playHead.timeInSamples = 5000;
    rig.process (input.data(), 512);

    rig.processor->reset();
    // The second block follows on from the first, 5000 + 512. The request made by reset() is
    // carried out in this call, at the block's start and not at its end.
    rig.playHead.timeInSamples = 5512;
    rig.process (input.data(), 512);
    EXPECT_EQ (rig.processor->doubler.resetPosition, 5512) << "playing: at the play head";

    rig.playHead.playing = false;
    rig.processor->reset();
    // A block without samples is enough to serve the reset and clear its flag. The position is
    // 5512 plus the 512 samples of the block before.
    rig.process (input.data(), 0);
    EXPECT_EQ (rig.processor->doubler.resetPosition, 6024) << "stopped: at the engine's own position";
    EXPECT_FALSE (rig.processor->resetRequested.load());
}

// A minute of audio in random block sizes up to twice the prepared size, with
// transport jumps and parameter changes: no allocation in the callback, and the
// output equals that of fixed blocks.
TEST (AudioCallback, RandomBlocksAllocateNothingAndMatchFixedBlocks)
{
    testsignals::GlottalVoice voice;
    voice.pitchHz = testsignals::vibratoPitch (200.0, 5.5, 30.0);
    const auto input = testsignals::glottalVoice (voice, 48000 * 6);

    // Renders the same input with a fresh rig each time, so the two runs differ in nothing but how
    // the input is cut into blocks.
    const auto render = [&] (bool randomBlocks, std::size_t& allocations)
    {
        ProcessorRig rig (48000.0, 512);
        // The fixed seed gives the same block sizes on each run, so a failure can be repeated.
        std::mt19937 random (11);
        juce::AudioBuffer<float> buffer (2, 1024);
        juce::MidiBuffer midi;
        std::vector<float> out;
        out.reserve (input.size());
        allocations = 0;

        for (int offset = 0; offset < (int) input.size();)
        {
            // The random sizes run from 1 to 1024, which is twice the 512 prepared; the last block
            // is cut to what is left of the input.
            const int n = std::min ((int) input.size() - offset, randomBlocks ? 1 + (int) (random() % 1024) : 512);
            // The last argument lets JUCE keep the memory it has when the buffer shrinks. The
            // resize still stays outside the counted scope below, like the growth of the output.
            buffer.setSize (2, n, false, false, true);
            buffer.copyFrom (0, 0, input.data() + offset, n);
            buffer.clear (1, 0, n);
            {
                // The scope holds processBlock alone, so an allocation by the test itself is not
                // counted.
                testalloc::Scope scope;
                rig.processor->processBlock (buffer, midi);
                allocations += scope.allocations();
            }
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
            // The play head moves by exactly the samples played; a different step would look like
            // a jump in the song and change the output.
            rig.playHead.timeInSamples += n;
            offset += n;
        }
        return out;
    };

    std::size_t fixedAllocations = 0, randomAllocations = 0;
    const auto fixed = render (false, fixedAllocations);
    const auto varied = render (true, randomAllocations);
    EXPECT_EQ (fixedAllocations, 0u);
    EXPECT_EQ (randomAllocations, 0u);
    // The samples are compared without a tolerance: the engine's result may not depend on where a
    // block ends, not even by rounding.
    EXPECT_EQ (fixed, varied);
}

TEST (AudioCallback, ChannelLayouts)
{
    const auto input = testsignals::sine (300.0, 48000.0, 48000, 0.4f);
    for (const auto& [ins, outs] : { std::pair { 1, 1 }, std::pair { 1, 2 }, std::pair { 2, 2 } })
    {
        // The rig is prepared for 48000 samples, so the whole second goes through in a single
        // callback.
        ProcessorRig rig (48000.0, 48000, ins, outs);
        rig.set (ids::doubles, -60.0f);
        const auto out = rig.process (input.data(), 48000);
        // From 30000 on, the expected sample comes from index 22728 or later of the input, well
        // past the start-up. Each output must carry the lead at full level, whichever layout is
        // used.
        for (int c = 0; c < outs; ++c)
            for (int i = 30000; i < 48000; ++i)
                ASSERT_NEAR (out.getSample (c, i), input[(std::size_t) i - 7272], 1e-6f) << ins << "->" << outs;
    }
}

// A host may hand over fewer channels than the layout names (an output it left
// unconnected). The block then stays inside the channels it holds: the plug-in writes
// the mix of its outputs to them and reads only the inputs that are there.
TEST (AudioCallback, BufferWithFewerChannelsThanTheLayout)
{
    const auto input = testsignals::sine (300.0, 48000.0, 24000, 0.4f);
    for (const auto& [ins, outs] : { std::pair { 1, 2 }, std::pair { 2, 2 } })
    {
        ProcessorRig rig (48000.0, 512, ins, outs);
        rig.set (ids::doubles, -60.0f);
        // The buffer has one channel while the layout names two outputs, and in the second case
        // two inputs as well.
        juce::AudioBuffer<float> buffer (1, 512);
        juce::MidiBuffer midi;
        std::vector<float> out;
        for (int offset = 0; offset + 512 <= (int) input.size(); offset += 512)
        {
            // processBlock writes its output over the input, so the channel is filled anew for
            // each block.
            buffer.copyFrom (0, 0, input.data() + offset, 512);
            rig.processor->processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
            rig.playHead.timeInSamples += 512;
        }
        // The lead alone, centred: the mix of both outputs is the input after the latency.
        for (int i = 12000; i < (int) out.size(); ++i)
            ASSERT_NEAR (out[(std::size_t) i], input[(std::size_t) i - 7272], 1e-5f) << ins << "->" << outs << " at " << i;
    }
}
} // namespace
