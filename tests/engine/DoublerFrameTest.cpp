// The engine's frame: derived sizes, latency, realignment on jumps, block-size
// invariance and the lead path.
#include "support/Analysis.h"
#include "support/CountingAllocator.h"
#include "support/EngineRun.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

using virelune::Doubler;

namespace
{
struct RateCase
{
    double rate;
    // The latency is baseDelay + lookahead, 7200 + 72 = 7272 at 48 kHz. The lags count decimated
    // samples, while hop counts samples at the full rate and is 128 * decimation.
    int baseDelay, lookahead, latency, decimation, minLag, maxLag, hop, fftSize, goniometer;
};

class DerivedValues : public ::testing::TestWithParam<RateCase> {};

TEST_P (DerivedValues, FollowTheRate)
{
    const auto c = GetParam();
    auto engine = std::make_unique<Doubler>();
    engine->prepare (c.rate);

    EXPECT_EQ (engine->baseDelay, c.baseDelay);
    EXPECT_EQ (engine->lookahead, c.lookahead);
    EXPECT_EQ (engine->latencySamples(), c.latency);
    EXPECT_EQ (engine->decimation, c.decimation);
    EXPECT_EQ (engine->minLag, c.minLag);
    EXPECT_EQ (engine->maxLag, c.maxLag);
    EXPECT_EQ (engine->analysisHop.load(), c.hop);
    EXPECT_EQ (engine->fftSize, c.fftSize);
    EXPECT_EQ (engine->goniometerDecimation, c.goniometer);
}

// 48, 96 and 192 kHz are decimated by 2, 4 and 8 to 24 kHz, so their lags agree. The last two rows
// reach limits: at 8 kHz 1.5 ms would be 12 samples but the lookahead stays at 16, and at 35 kHz,
// which is not decimated, the ratio behind 24000 / 65 = 369 would give 538 where maxLag stops at
// 511.
INSTANTIATE_TEST_SUITE_P (Rates, DerivedValues, ::testing::Values (
    RateCase { 44100, 6615, 66, 6681, 2, 20, 339, 256, 2048, 11 },
    RateCase { 48000, 7200, 72, 7272, 2, 21, 369, 256, 2048, 12 },
    RateCase { 96000, 14400, 144, 14544, 4, 21, 369, 512, 4096, 24 },
    RateCase { 192000, 28800, 288, 29088, 8, 21, 369, 1024, 8192, 48 },
    RateCase { 8000, 1200, 16, 1216, 1, 7, 123, 128, 2048, 2 },
    RateCase { 35000, 5250, 53, 5303, 1, 31, 511, 128, 2048, 9 }));

TEST (DoublerPrepare, BadRatesBehaveAs48k)
{
    // NaN fails ordinary comparisons and infinity is positive, so a check for rate <= 0 would let
    // both through; prepare() has to catch them as well.
    for (double rate : { 0.0, -1.0, (double) NAN, (double) INFINITY })
    {
        auto engine = std::make_unique<Doubler>();
        engine->prepare (rate);
        EXPECT_EQ (engine->sampleRate.load(), 48000.0) << rate;
        EXPECT_EQ (engine->latencySamples(), 7272) << rate;
    }
}

TEST (DoublerPrepare, RingsArePowersOfTwoOfTheGivenSizes)
{
    auto engine = std::make_unique<Doubler>();
    engine->prepare (48000.0);
    // Power-of-two sizes let an index wrap with a mask. For leftRing, 8192 is the first such size
    // that can hold the latency of 7272 samples.
    EXPECT_EQ (engine->monoRing.size(), 32768u);
    EXPECT_EQ (engine->leftRing.size(), 8192u);
    EXPECT_EQ (engine->feedRing.size(), 4096u);
    EXPECT_EQ (engine->frames.size(), 512u);
    EXPECT_EQ (engine->voices[0].output.size(), 4096u);
    EXPECT_EQ (engine->limiterLeft.size(), 256u);
    EXPECT_NEAR (engine->grainLead, 938.76f, 0.01f);
}

// Positions that follow on do not reset; a jump, or a block after blocks without a
// position, does. Hosts that round their position by a sample or two do not reset.
TEST (DoublerAlignment, ResetsOnlyOnJumps)
{
    auto engine = std::make_unique<Doubler>();
    engine->prepare (48000.0);
    engine->setParameters (testengine::leadAlone());

    std::vector<float> in (512, 0.25f), left (512), right (512);
    const float* ins[1] { in.data() };
    float* outs[2] { left.data(), right.data() };

    // Runs one block and reports where the engine last reset, so a changed return value means a
    // reset. A position of -1 stands for a host that gives none.
    const auto runAt = [&] (long long position, int length = 512)
    {
        engine->process (ins, 1, outs, 2, length, position);
        return engine->resetPosition;
    };

    EXPECT_EQ (runAt (0), 0);
    EXPECT_EQ (runAt (512), 0) << "consecutive positions keep the alignment";
    EXPECT_EQ (runAt (2048), 2048) << "a jump resets";
    EXPECT_EQ (runAt (2048 + 512 + 1), 2048) << "one sample of host rounding is no jump";
    // The clock advances by the block length and does not take over the host's 2561: 2048 + 512 +
    // 512 = 3072. Following the rounding would shift the engine's schedule by a sample.
    EXPECT_EQ (engine->clock, 2048 + 1024);
    EXPECT_EQ (runAt (-1), 2048) << "no position: the engine runs on its own clock";
    EXPECT_EQ (engine->clock, 2048 + 1024 + 512);
    // The next position equals the clock exactly, 3584, and a reset is still expected: after a
    // block without a position, the engine's own clock says nothing about the song position.
    const auto expected = engine->clock;
    EXPECT_EQ (runAt (expected), expected) << "the first positioned block after none resets";

    const auto before = engine->clock;
    EXPECT_EQ (runAt (-1, 0), engine->resetPosition);
    EXPECT_EQ (engine->clock, before) << "an empty block leaves the clock";
    EXPECT_EQ (engine->position.load(), before);
}

TEST (DoublerReset, SchedulesGrainsAndFramesFromThePosition)
{
    auto engine = std::make_unique<Doubler>();
    engine->prepare (48000.0);
    engine->reset (10000);
    EXPECT_EQ (engine->clock, 10000);
    EXPECT_DOUBLE_EQ (engine->voices[0].nextGrain, 10000.0 + engine->grainLead);
    EXPECT_DOUBLE_EQ (engine->firstFrameTime, 10000.0 + 1024.0);
    EXPECT_EQ (engine->unvoicedRun, 10);
}

struct LeadCase
{
    double rate;
    int latency;
};

class LeadDelay : public ::testing::TestWithParam<LeadCase> {};

// With the doubles at their floor the output is the input delayed by the latency.
TEST_P (LeadDelay, IsExactlyTheLatency)
{
    const auto c = GetParam();
    // The comparison starts at 0.5 s, past the latency and the opening glide of the levels, which
    // leaves the last 0.1 s, or 4800 samples at 48 kHz.
    const int length = (int) (c.rate * 0.6);
    const auto input = testsignals::whiteNoise (length, 0.5f);
    const auto out = testengine::render (testengine::leadAlone(), c.rate, input);

    EXPECT_LT (testanalysis::residual (input, out.left, c.latency, (int) (c.rate * 0.5)), 1e-6);
    EXPECT_LT (testanalysis::residual (input, out.right, c.latency, (int) (c.rate * 0.5)), 1e-6);
}

INSTANTIATE_TEST_SUITE_P (Rates, LeadDelay, ::testing::Values (LeadCase { 48000, 7272 }, LeadCase { 44100, 6681 },
                                                                 LeadCase { 96000, 14544 }));

// The levels glide from the engine's first values to the settings over 20 ms, so the
// impulse follows half a second of silence.
TEST (DoublerOutput, ImpulseArrivesAtTheLatencyLeadAloneAndBypassed)
{
    constexpr int preroll = 24000;
    // The tail must outlast the latency: the impulse comes out at 24000 + 7272 = 31272 and the
    // buffer ends at 40384.
    std::vector<float> input (preroll + 16384, 0.0f);
    input[preroll] = 0.5f;

    auto bypassed = testengine::leadAlone();
    bypassed.bypass = true;

    // Bypass has to keep the same delay, or switching it would move the track in time.
    for (const auto& p : { testengine::leadAlone(), bypassed })
    {
        const auto out = testengine::render (p, 48000.0, input);
        for (int i = preroll; i < (int) input.size(); ++i)
        {
            const float expected = i == preroll + 7272 ? 0.5f : 0.0f;
            ASSERT_NEAR (out.left[(std::size_t) i], expected, 1e-7f) << i << (p.bypass ? " bypassed" : " lead alone");
        }
    }
}

TEST (DoublerOutput, SingleOutputChannelGetsTheMonoSum)
{
    auto engine = std::make_unique<Doubler>();
    engine->prepare (48000.0);
    engine->setParameters (testengine::leadAlone());

    constexpr int length = 48000;
    const auto left = testsignals::sine (440.0, 48000.0, length, 0.5f);
    const auto right = testsignals::sine (660.0, 48000.0, length, 0.25f);
    std::vector<float> out (length);
    const float* ins[2] { left.data(), right.data() };
    float* outs[1] { out.data() };
    // A whole second in one call is longer than the 32768 samples of the largest ring checked
    // above, so process() must cope with blocks that exceed its buffers.
    engine->process (ins, 2, outs, 1, length, 0);

    for (int i = 24000; i < length; ++i)
        ASSERT_NEAR (out[(std::size_t) i], 0.5f * (left[(std::size_t) i - 7272] + right[(std::size_t) i - 7272]), 1e-6f);
}

// The whole output depends only on the song position and the input, never on how
// the host cuts the blocks.
TEST (DoublerOutput, BitIdenticalAcrossBlockSizes)
{
    testsignals::GlottalVoice voice;
    voice.pitchHz = testsignals::vibratoPitch (180.0, 5.0, 40.0);
    const auto input = testsignals::glottalVoice (voice, 96000);

    virelune::Parameters p;
    p.voices = 2;
    auto reference = std::make_unique<Doubler>();
    const auto expected = testengine::render (*reference, p, 48000.0, input, {}, 512);

    std::mt19937 random (3);
    std::vector<int> randomSizes;
    for (int i = 0; i < 400; ++i)
        randomSizes.push_back (1 + (int) (random() % 1500));

    // Blocks of 64 fit inside one 256-sample hop, 4096 covers sixteen, and the random sizes from 1
    // to 1500 cut hops at irregular points. State that advanced once per block, not at fixed song
    // positions, would break the exact comparison.
    for (const auto& sizes : { std::vector<int> { 64 }, std::vector<int> { 4096 }, randomSizes })
    {
        auto engine = std::make_unique<Doubler>();
        const auto out = testengine::render (*engine, p, 48000.0, input, {}, 0, 0, sizes);
        ASSERT_EQ (out.left, expected.left);
        ASSERT_EQ (out.right, expected.right);
    }
}

TEST (DoublerOutput, ProcessAllocatesNothing)
{
    const auto input = testsignals::whiteNoise (48000, 0.5f);
    auto engine = std::make_unique<Doubler>();
    engine->prepare (48000.0);
    virelune::Parameters p;
    p.voices = 2;
    p.mic1 = 1;
    p.mic2 = 4;
    p.drive = 0.5f;
    p.eqgain = 6.0f;

    std::vector<float> left (512), right (512);
    // Counting starts here, after prepare() and the vectors have taken their memory; moving this
    // line up would count those allocations too.
    testalloc::Scope scope;
    for (int offset = 0; offset + 512 <= (int) input.size(); offset += 512)
    {
        p.take = 1 + offset / 512 % 12;
        p.sourcemic = offset / 4096 % 3;
        engine->setParameters (p);
        const float* ins[1] { input.data() + offset };
        float* outs[2] { left.data(), right.data() };
        // Offsets divisible by 8192 get a doubled position. At 8192 the engine is sent to 16384
        // and the next block returns to 8704, so resets caused by forward and backward jumps fall
        // inside the count.
        engine->process (ins, 1, outs, 2, 512, offset % 8192 == 0 ? offset * 2 : offset);
    }
    EXPECT_EQ (scope.allocations(), 0u);
}
// One wild input sample, overflowing where the input is summed or where grains read
// it, must cost at most the stretch around it: the doubles come back afterwards.
struct SpikeCase
{
    const char* what;
    float spike;
    float inputDb;
    bool microphones;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// SpikeCase. Without it a failure would print the raw bytes of the struct.
void PrintTo (const SpikeCase& c, std::ostream* os) { *os << c.what; }

class InputSpike : public ::testing::TestWithParam<SpikeCase> {};

TEST_P (InputSpike, DoublesComeBackAfterIt)
{
    const auto c = GetParam();
    auto p = testengine::oneDoubleAlone();
    p.input = c.inputDb;
    if (c.microphones)
    {
        p.mic1 = 1;
        p.sourcemic = 1;
    }
    testsignals::GlottalVoice voice;
    voice.pitchHz = testsignals::steadyPitch (220.0);
    const auto clean = testsignals::glottalVoice (voice, 96000);
    auto spiked = clean;
    spiked[24000] = c.spike;

    auto engine = std::make_unique<Doubler>();
    const auto reference = testengine::render (*engine, p, 48000.0, clean, clean, 512);
    const auto out = testengine::render (*engine, p, 48000.0, spiked, spiked, 512);

    EXPECT_TRUE (testanalysis::allFinite (out.left) && testanalysis::allFinite (out.right));
    // Measuring starts one second after the spike and covers the last half second. Half the
    // reference level is enough, as the doubles need not match sample for sample; a NaN level
    // would fail the comparison as well.
    const int from = 72000;
    EXPECT_GT (testanalysis::rms (out.left, from), 0.5 * testanalysis::rms (reference.left, from));
    EXPECT_GT (testanalysis::rms (out.right, from), 0.5 * testanalysis::rms (reference.right, from));
}

// Both channels carry the spike, and float ends near 3.4e38: 3e38 + 3e38 overflows in the sum,
// while 1.5e38 + 1.5e38 = 3e38 still fits and overflows later, in the grains. At +24 dB, a gain of
// about 15.8, 1e37 becomes 1.6e38.
INSTANTIATE_TEST_SUITE_P (Spikes, InputSpike, ::testing::Values (
    SpikeCase { "3e38, the input sum overflows", 3e38f, 0.0f, false },
    SpikeCase { "1.5e38, the grains overflow", 1.5e38f, 0.0f, false },
    SpikeCase { "1.5e38 with microphones on", 1.5e38f, 0.0f, true },
    SpikeCase { "1e37 at +24 dB input", 1e37f, 24.0f, true },
    SpikeCase { "infinity", INFINITY, 0.0f, false },
    SpikeCase { "not a number", NAN, 0.0f, true }));

} // namespace
