// The microphone chain of a double: "OFF" passes, each model keeps the level of the
// unprocessed voice, the proximity shelf follows the distance, a model change fades
// over 20 ms, and the drawn response is what the chain does.
#include "support/Analysis.h"
#include "support/CountingAllocator.h"
#include "support/PinkNoise.h"
#include "support/Signals.h"
#include "support/Transfer.h"

#include "engine/Doubler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

using virelune::mic::MicChain;

namespace
{
constexpr int off = 0, tube47 = 1, fet87 = 2, vintage12 = 3, dyn7b = 4;

// A chain as the engine holds it, prepared with a model already in place (no fade).
MicChain preparedChain (double fs, int model, double distanceCm, double drive)
{
    MicChain chain;
    chain.targetModel = model;
    chain.distanceTarget = std::log (distanceCm);
    chain.driveTarget = drive;
    chain.prepare (fs);
    return chain;
}

std::vector<float> run (MicChain& chain, const std::vector<float>& x)
{
    std::vector<float> y;
    y.reserve (x.size());
    for (float s : x)
        y.push_back (chain.processSample (s));
    return y;
}

// Pink noise in the band where a voice has its level, -18 dBFS.
std::vector<float> voiceBandPink (double fs, double seconds, std::uint64_t seed)
{
    auto noise = testsignals::pinkNoise ((int) (seconds * fs), -10.0, seed);
    virelune::mic::Biquad highPass, lowPass;
    highPass.setCoefficients (virelune::mic::designBand ({ 3, 200.0, 0.0, 0.7071 }, fs));
    lowPass.setCoefficients (virelune::mic::designBand ({ 4, 8000.0, 0.0, 0.7071 }, fs));
    for (auto& s : noise)
        s = (float) lowPass.process (highPass.process (s));
    const double scale = std::pow (10.0, -18.0 / 20.0) / testanalysis::rms (noise);
    for (auto& s : noise)
        s = (float) (s * scale);
    return noise;
}
} // namespace

TEST (MicChainOff, PassesBitExactlyAndStandsStill)
{
    auto chain = preparedChain (48000.0, off, 15.0, 0.35);
    // Targets that moved while the chain is off must not make it glide.
    chain.distanceTarget = std::log (40.0);
    chain.driveTarget = 1.0;
    const auto before = chain;

    const auto x = testsignals::whiteNoise (4800, 0.9f);
    EXPECT_EQ (run (chain, x), x);
    EXPECT_EQ (chain.distance, before.distance);
    EXPECT_EQ (chain.drive, before.drive);
    EXPECT_EQ (chain.sampleCounter, 0);
}

struct LevelCase
{
    double rate;
    int model;
};

class ModelLevel : public ::testing::TestWithParam<LevelCase> {};

// The make-up gain brings every model back to the level of "OFF" at the reference
// distance and drive, on noise other than the one it was measured on.
TEST_P (ModelLevel, MatchesOffWithinAThirdOfADecibel)
{
    const auto c = GetParam();
    const auto noise = voiceBandPink (c.rate, 3.0, 11);
    auto chain = preparedChain (c.rate, c.model, 15.0, 0.35);
    const auto out = run (chain, noise);

    const int from = (int) (0.3 * c.rate);
    const double difference = testanalysis::rmsDb (out, from) - testanalysis::rmsDb (noise, from);
    EXPECT_NEAR (difference, 0.0, 0.3) << virelune::mic::models[c.model].name
                                       << ", make-up " << chain.compensationDb[c.model] << " dB";
    EXPECT_TRUE (testanalysis::allFinite (out));
}

INSTANTIATE_TEST_SUITE_P (Models, ModelLevel, ::testing::Values (
    LevelCase { 48000, tube47 }, LevelCase { 48000, fet87 }, LevelCase { 48000, vintage12 }, LevelCase { 48000, dyn7b },
    LevelCase { 44100, tube47 }, LevelCase { 44100, dyn7b }, LevelCase { 96000, tube47 }, LevelCase { 96000, dyn7b }));

// Without its make-up gain at least one model would be audibly louder or softer:
// the level test above would catch a make-up that is left at 1.
TEST (MicCompensation, IsNeededAndSharedPerRate)
{
    const auto a = preparedChain (48000.0, off, 15.0, 0.35);
    double largest = 0.0;
    for (int m = 1; m < virelune::mic::modelCount; ++m)
        largest = std::max (largest, std::abs (a.compensationDb[m]));
    EXPECT_GT (largest, 0.4) << "a make-up left at 1 would fail the level test";
    EXPECT_EQ (a.compensationDb[0], 0.0);
    EXPECT_EQ (a.compensation[0], 1.0);

    // The make-up gains are cached by rate to 0.01 Hz: 48000.001 reuses 48000's.
    const auto b = preparedChain (48000.001, off, 15.0, 0.35);
    for (int m = 0; m < virelune::mic::modelCount; ++m)
    {
        EXPECT_EQ (a.compensationDb[m], b.compensationDb[m]);
        EXPECT_EQ (a.compensation[m], b.compensation[m]);
    }
}

// Engines prepared at once on several threads (the plug-in, LEARN, an export) measure
// a new rate without a race and end up with the same gains.
TEST (MicCompensation, ConcurrentPreparesAgree)
{
    constexpr double rate = 32000.0; // measured by no other test
    MicChain chains[3];
    std::thread threads[3];
    for (int i = 0; i < 3; ++i)
        threads[i] = std::thread ([&chains, i] { chains[i].prepare (rate); });
    for (auto& t : threads)
        t.join();

    for (int m = 0; m < virelune::mic::modelCount; ++m)
    {
        EXPECT_EQ (chains[1].compensation[m], chains[0].compensation[m]);
        EXPECT_EQ (chains[2].compensation[m], chains[0].compensation[m]);
    }
    EXPECT_NE (chains[0].compensation[tube47], 1.0);
}

struct ShelfCase
{
    int model;
    double distanceCm;
    double shelfDb; // gain of the proximity shelf at 0 Hz
};

class ProximityShelf : public ::testing::TestWithParam<ShelfCase> {};

// Closer than 15 cm the lows rise (soft-limited to at most 15 dB), farther they fall.
// The running chain (drive 0: no shaper) has the response that the editor draws.
TEST_P (ProximityShelf, FollowsTheDistance)
{
    const auto c = GetParam();
    constexpr double fs = 48000.0;
    const auto response = [&] (double hz, double cm) { return MicChain::responseDb (c.model, fs, hz, cm); };

    // The prewarped bilinear transform lifts the gain at 0 Hz by about 0.01 dB.
    EXPECT_NEAR (response (0.0, c.distanceCm) - response (0.0, 15.0), c.shelfDb, 0.03);
    EXPECT_NEAR (response (15000.0, c.distanceCm) - response (15000.0, 15.0), 0.0, 0.05) << "highs untouched";

    // The chain starts at 15 cm and glides to the distance: the shelves follow.
    auto chain = preparedChain (fs, c.model, 15.0, 0.0);
    chain.distanceTarget = std::log (c.distanceCm);
    const auto noise = testsignals::whiteNoise ((int) fs * 2, 0.25f, 3);
    const auto out = run (chain, noise);
    EXPECT_NEAR (std::exp (chain.distance), c.distanceCm, 0.01 * c.distanceCm);

    for (double hz : { 100.0, 400.0, 1000.0, 6000.0 })
    {
        const double measured = testanalysis::transferDb (noise, out, hz, fs, 16384, (int) fs / 2);
        EXPECT_NEAR (measured - chain.compensationDb[c.model], response (hz, c.distanceCm), 0.1) << hz << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P (Distances, ProximityShelf, ::testing::Values (
    ShelfCase { tube47, 2.0, 14.851 },      // 17.50 dB before the soft limit
    ShelfCase { dyn7b, 2.0, 14.995 },       // 22.75 dB before the limit
    ShelfCase { vintage12, 2.0, 14.544 },   // 15.75 dB before the limit
    ShelfCase { tube47, 60.0, -12.041 },
    ShelfCase { dyn7b, 60.0, -12.041 * 1.3 },
    ShelfCase { fet87, 60.0, -12.041 },
    ShelfCase { tube47, 1.0, 14.851 },      // held at 2 cm
    ShelfCase { dyn7b, 200.0, -12.041 * 1.3 }));

struct SwitchCase
{
    double rate;
    int from, to;
    int slack; // samples the summed fade steps may take beyond 20 ms
};

class ModelSwitch : public ::testing::TestWithParam<SwitchCase> {};

// A model change through the engine's settings fades from the old path (or the
// unprocessed double) to the new one over 20 ms, linearly.
TEST_P (ModelSwitch, CrossfadesOverTwentyMilliseconds)
{
    const auto c = GetParam();
    auto engine = std::make_unique<virelune::Doubler>();
    engine->prepare (c.rate);
    virelune::Parameters p;
    p.mic1 = c.from;
    engine->setParameters (p);
    engine->reset (0);

    // References: chains that run each model on its own from the moment of the switch.
    auto oldPath = engine->mics[0];
    const auto warmUp = testsignals::whiteNoise (4800, 0.3f, 5);
    run (engine->mics[0], warmUp);
    run (oldPath, warmUp);
    auto newPath = preparedChain (c.rate, c.to, std::exp (engine->mics[0].distanceTarget), engine->mics[0].driveTarget);

    p.mic1 = c.to;
    engine->setParameters (p);
    EXPECT_TRUE (engine->mics[0].crossfading);

    const int fadeSamples = (int) std::lround (0.02 * c.rate);
    const auto x = testsignals::whiteNoise (fadeSamples + 100, 0.3f, 6);
    int fading = 0;
    for (int i = 0; i < (int) x.size(); ++i)
    {
        const double before = oldPath.processSample (x[(std::size_t) i]);
        const double after = newPath.processSample (x[(std::size_t) i]);
        const float y = engine->mics[0].processSample (x[(std::size_t) i]);
        if (engine->mics[0].crossfading)
        {
            ++fading;
            const double position = (i + 1) / (double) fadeSamples;
            ASSERT_NEAR (y, before + position * (after - before), 1e-5) << "sample " << i;
        }
        else
        {
            ASSERT_EQ (y, (float) after) << "sample " << i;
        }
    }
    EXPECT_GE (fading + 1, fadeSamples) << "the last step of the fade ends it";
    EXPECT_LE (fading + 1, fadeSamples + c.slack);
    EXPECT_EQ (engine->mics[0].previous.model, 0);
}

INSTANTIATE_TEST_SUITE_P (Switches, ModelSwitch, ::testing::Values (
    SwitchCase { 48000, off, tube47, 0 }, SwitchCase { 48000, tube47, off, 0 },
    SwitchCase { 48000, fet87, dyn7b, 0 }, SwitchCase { 44100, off, vintage12, 1 }));

// The drawn response of a model is what its running chain does to a tone: at 15 cm
// (the shelf flat) and drive 0 (no shaper) the chain is linear, and its steady gain,
// less the make-up, is the curve the editor draws, across the band and at each rate.
TEST (MicResponse, IsWhatTheChainDoes)
{
    for (double fs : { 44100.0, 48000.0, 96000.0 })
    {
        const int settled = (int) fs / 8;
        for (int m = 1; m < virelune::mic::modelCount; ++m)
        {
            double lowest = 0.0, highest = 0.0;
            for (double hz : { 20.0, 60.0, 200.0, 900.0, 2500.0, 5500.0, 9000.0, 12000.0, 16000.0, 18000.0 })
            {
                const auto tone = testsignals::sine (hz, fs, 2 * settled, 0.25f);
                auto chain = preparedChain (fs, m, 15.0, 0.0);
                const auto out = run (chain, tone);
                const double measured = testanalysis::toneLevelDb (out, hz, fs, settled, settled)
                                      - testanalysis::toneLevelDb (tone, hz, fs, settled, settled) - chain.compensationDb[m];
                const double drawn = MicChain::responseDb (m, fs, hz, 15.0);
                EXPECT_NEAR (drawn, measured, 0.001) << virelune::mic::models[m].name << " at " << fs << " Hz, " << hz << " Hz";
                lowest = std::min (lowest, drawn);
                highest = std::max (highest, drawn);
            }
            EXPECT_GT (highest - lowest, 2.0) << virelune::mic::models[m].name << " has a colour of its own";
        }
    }
}

TEST (MicResponse, OffAndBadInputsAreFlat)
{
    for (int m : { off, -1, 5, 1000 })
        for (double hz : { 20.0, 1000.0, 20000.0 })
            for (double cm : { 2.0, 15.0, 60.0 })
                EXPECT_EQ (MicChain::responseDb (m, 48000.0, hz, cm), 0.0) << m;

    for (double fs : { 0.0, -1.0, (double) NAN, (double) INFINITY })
        EXPECT_EQ (MicChain::responseDb (tube47, fs, 1000.0, 15.0), 0.0) << fs;
    EXPECT_EQ (MicChain::responseDb (tube47, 48000.0, (double) NAN, 15.0), 0.0);
}

// The shaper must not divide by zero on repeated inputs, nor blow up on loud ones;
// at drive 0 it is bypassed and the chain is linear.
TEST (MicShaper, SurvivesConstantAndLoudInputAndBypassesAtDriveZero)
{
    for (int m = 1; m < virelune::mic::modelCount; ++m)
    {
        auto chain = preparedChain (48000.0, m, 2.0, 1.0);
        std::vector<float> x (2400, 0.5f);
        const auto loud = testsignals::whiteNoise (4800, 1.0f, 9);
        x.insert (x.end(), loud.begin(), loud.end());
        const auto y = run (chain, x);
        EXPECT_TRUE (testanalysis::allFinite (y)) << m;
        EXPECT_LT (testanalysis::peak (y), 20.0) << m;

        // Linearity at drive 0: twice the input gives twice the output.
        auto single = preparedChain (48000.0, m, 15.0, 0.0);
        auto twice = preparedChain (48000.0, m, 15.0, 0.0);
        const auto noise = testsignals::whiteNoise (2400, 0.25f, 4);
        auto doubled = noise;
        for (auto& s : doubled)
            s *= 2.0f;
        const auto a = run (single, noise);
        const auto b = run (twice, doubled);
        for (std::size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR (b[i], 2.0f * a[i], 1e-6f) << m << " sample " << i;
    }
}

TEST (MicChainRealTime, ProcessAndResetDoNotAllocate)
{
    auto engine = std::make_unique<virelune::Doubler>();
    engine->prepare (48000.0);
    virelune::Parameters p;
    p.mic1 = tube47;
    p.mic2 = dyn7b;
    const auto x = testsignals::whiteNoise (4800, 0.3f);

    testalloc::Scope scope;
    engine->setParameters (p);
    for (float s : x)
        engine->mics[0].processSample (engine->mics[1].processSample (s));
    engine->mics[0].reset();
    EXPECT_EQ (scope.allocations(), 0u);
}
