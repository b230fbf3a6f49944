// What a host (or a corrupt session) can hand the engine beyond the ordinary: song
// positions far out to the int64 extremes, sample rates outside the served range, and
// finite samples up to the float range. Every block returns, and finite input gives
// finite output.
#include "support/Analysis.h"
#include "support/EngineRun.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

using virelune::Doubler;

namespace
{
constexpr long long largest = std::numeric_limits<long long>::max();
constexpr long long smallest = std::numeric_limits<long long>::min();
constexpr long long nearTwoTo62 = 4611686018428436464LL;
constexpr int block = 512;

std::vector<float> sungVoice (double rate, int length)
{
    testsignals::GlottalVoice voice;
    voice.sampleRate = rate;
    voice.pitchHz = testsignals::vibratoPitch (200.0, 5.0, 40.0);
    return testsignals::glottalVoice (voice, length);
}

struct PositionCase
{
    const char* what;
    long long resetTo;                           // a reset before the first block; 0: none
    std::function<long long (int)> positionOf;   // of block k
    long long followedFrom;                      // the position the engine last aligned to
    long long clockAfter;                        // where its clock ends
};

void PrintTo (const PositionCase& c, std::ostream* os) { *os << c.what; }

class FarPositions : public ::testing::TestWithParam<PositionCase> {};

// A position the engine cannot follow counts as none: the double keeps sounding from
// the engine's own clock, and a position it can follow afterwards realigns it.
TEST_P (FarPositions, EveryBlockReturnsAndTheDoubleKeepsSounding)
{
    const auto& c = GetParam();
    constexpr int blocks = 90;
    const auto input = sungVoice (48000.0, blocks * block);

    auto engine = std::make_unique<Doubler>();
    engine->prepare (48000.0);
    engine->setParameters (testengine::oneDoubleAlone());
    if (c.resetTo != 0)
        engine->reset (c.resetTo);

    std::vector<float> left (input.size()), right (input.size());
    for (int k = 0; k < blocks; ++k)
    {
        const float* in[1] { input.data() + k * block };
        float* out[2] { left.data() + k * block, right.data() + k * block };
        engine->process (in, 1, out, 2, block, c.positionOf (k));
    }

    EXPECT_TRUE (testanalysis::allFinite (left) && testanalysis::allFinite (right));
    EXPECT_EQ (engine->resetPosition, c.followedFrom);
    EXPECT_EQ (engine->clock, c.clockAfter);
    EXPECT_GT (testanalysis::rms (left, (blocks - 30) * block), 0.02) << "the double goes on";
}

long long at (long long first, int k) { return first + (long long) k * block; }

INSTANTIATE_TEST_SUITE_P (
    Positions, FarPositions,
    ::testing::Values (
        PositionCase { "about 2^62, where the grain schedule once stopped", 0,
                       [] (int k) { return at (nearTwoTo62, k); }, 0, 90 * block },
        PositionCase { "the largest int64, the block running past it", 0, [] (int) { return largest - 100; }, 0, 90 * block },
        PositionCase { "the smallest int64", 0, [] (int) { return smallest; }, 0, 90 * block },
        PositionCase { "one beyond the limit", 0, [] (int k) { return at (Doubler::songPositionLimit + 1, k); }, 0, 90 * block },
        PositionCase { "just inside the limit is followed", 0,
                       [] (int k) { return at (Doubler::songPositionLimit - 90 * block, k); },
                       Doubler::songPositionLimit - 90 * block, Doubler::songPositionLimit },
        PositionCase { "back from the largest int64 to a song position", 0,
                       [] (int k) { return k < 20 ? largest - 100 : at (1000, k - 20); }, 1000, 1000 + 70 * block },
        PositionCase { "a reset to the largest int64, then no position", largest, [] (int) { return -1LL; }, 0, 90 * block },
        PositionCase { "a reset to about 2^62, then the song from 0", nearTwoTo62, [] (int k) { return at (0, k); }, 0,
                       90 * block },
        // The clock left at the smallest int64: its distance to a song position does
        // not fit an int64, so the engine must not take it (a saved fuzz input).
        PositionCase { "a reset to the smallest int64, then the song from 0", smallest,
                       [] (int k) { return at (0, k); }, 0, 90 * block },
        PositionCase { "a reset to the smallest int64, then just inside the limit", smallest,
                       [] (int k) { return at (Doubler::songPositionLimit - 90 * block, k); },
                       Doubler::songPositionLimit - 90 * block, Doubler::songPositionLimit }));

// ---- sample rates ----

struct RateCase
{
    double rate;
    bool served;
    int latency; // when served
};

class RateRange : public ::testing::TestWithParam<RateCase> {};

// Served rates render everything the engine has (both doubles, microphones, drive,
// decorrelation, scoop) within their arrays, which the sanitizers check; other rates
// leave the engine passing its input through, with no latency.
TEST_P (RateRange, ServedRatesRenderAndOthersPassTheInputThrough)
{
    const auto c = GetParam();
    auto engine = std::make_unique<Doubler>();
    engine->prepare (48000.0);
    engine->prepare (c.rate); // also after a rate that was served

    EXPECT_EQ (engine->isServing(), c.served) << c.rate;
    EXPECT_EQ (engine->latencySamples(), c.served ? c.latency : 0) << c.rate;

    auto p = testengine::oneDoubleAlone();
    p.voices = 2;
    p.lead = true;
    p.mic1 = 2;
    p.mic2 = 4;
    p.sourcemic = 1;
    p.drive = 0.5f;
    p.harmonics = 1.0f;
    p.scoop = 1.0f;
    p.pitch = 50.0f;
    p.formant = 1.0f;
    engine->setParameters (p);

    const double signalRate = c.served ? c.rate : 48000.0;
    const int length = std::max (4096, (int) (0.5 * signalRate));
    const auto left = sungVoice (signalRate, length);
    const auto right = testsignals::whiteNoise (length, 0.1f);
    std::vector<float> outL ((std::size_t) length), outR ((std::size_t) length), outMono ((std::size_t) length);
    for (int offset = 0; offset < length; offset += 1024)
    {
        const int n = std::min (1024, length - offset);
        const float* stereoIn[2] { left.data() + offset, right.data() + offset };
        float* stereoOut[2] { outL.data() + offset, outR.data() + offset };
        float* monoOut[1] { outMono.data() + offset };
        engine->process (stereoIn, 2, stereoOut, 2, n, offset);
        if (! c.served)
            engine->process (stereoIn, 2, monoOut, 1, n, offset);
    }

    EXPECT_TRUE (testanalysis::allFinite (outL) && testanalysis::allFinite (outR));
    if (c.served)
    {
        EXPECT_GT (testanalysis::rms (outL, length / 2), 0.01) << c.rate;
        return;
    }
    EXPECT_EQ (outL, left);
    EXPECT_EQ (outR, right);
    for (int i = 0; i < length; ++i)
        ASSERT_EQ (outMono[(std::size_t) i], 0.5f * (left[(std::size_t) i] + right[(std::size_t) i])) << i;

    const float* monoIn[1] { left.data() };
    float* both[2] { outL.data(), outR.data() };
    engine->process (monoIn, 1, both, 2, length, 0);
    EXPECT_EQ (outL, left) << "a mono input goes to both outputs";
    EXPECT_EQ (outR, left);
}

INSTANTIATE_TEST_SUITE_P (Rates, RateRange, ::testing::Values (
    RateCase { 1.0, false, 0 },
    RateCase { 100.0, false, 0 },
    RateCase { 7999.0, false, 0 },
    RateCase { 8000.0, true, 1216 },
    RateCase { 768000.0, true, 116352 },
    RateCase { 768001.0, false, 0 },
    RateCase { 1.0e12, false, 0 }));

// ---- samples at the float range ----

struct LoudCase
{
    const char* what;
    std::function<void (virelune::Parameters&)> settings;
    bool stereoIn;
    int outputs;
    bool doublesAfterwards; // the doubles are heard again once the loud stretch is over
};

void PrintTo (const LoudCase& c, std::ostream* os) { *os << c.what; }

class FloatRangeInput : public ::testing::TestWithParam<LoudCase> {};

// A tenth of a second of noise at +-3.4e38 (finite, but two samples of one sign sum to
// infinity), then a voice.
TEST_P (FloatRangeInput, GivesFiniteOutput)
{
    const auto& c = GetParam();
    auto p = testengine::oneDoubleAlone();
    c.settings (p);

    constexpr int loudUntil = 4800;
    auto left = sungVoice (48000.0, 188 * block);
    auto right = left;
    const auto noise = testsignals::whiteNoise (loudUntil, 1.0f);
    for (int i = 0; i < loudUntil; ++i)
    {
        left[(std::size_t) i] = noise[(std::size_t) i] < 0.0f ? -3.4e38f : 3.4e38f;
        right[(std::size_t) i] = i % 3 == 0 ? -left[(std::size_t) i] : left[(std::size_t) i];
    }

    auto engine = std::make_unique<Doubler>();
    engine->prepare (48000.0);
    engine->setParameters (p);
    std::vector<float> outL (left.size()), outR (left.size());
    for (int offset = 0; offset < (int) left.size(); offset += block)
    {
        const float* in[2] { left.data() + offset, right.data() + offset };
        float* out[2] { outL.data() + offset, outR.data() + offset };
        engine->process (in, c.stereoIn ? 2 : 1, out, c.outputs, block, offset);
    }

    EXPECT_TRUE (testanalysis::allFinite (outL));
    if (c.outputs == 2)
    {
        EXPECT_TRUE (testanalysis::allFinite (outR));
    }
    if (c.doublesAfterwards)
    {
        EXPECT_GT (testanalysis::rms (outL, 72000), 0.02) << "the pitch feed and the source filters took no infinity";
    }
}

INSTANTIATE_TEST_SUITE_P (
    Cases, FloatRangeInput,
    ::testing::Values (
        LoudCase { "bypassed into one output channel", [] (virelune::Parameters& p) { p.bypass = true; }, true, 1, false },
        LoudCase { "the lead in Pair mode at +24 dB input",
                   [] (virelune::Parameters& p)
                   {
                       p.lead = true;
                       p.stereo = virelune::StereoMode::Pair;
                       p.input = 24.0f;
                   },
                   true, 2, true },
        LoudCase { "the doubles through microphones and drive into one output channel",
                   [] (virelune::Parameters& p)
                   {
                       p.voices = 2;
                       p.mic1 = 3;
                       p.sourcemic = 2;
                       p.drive = 1.0f;
                       p.harmonics = 1.0f;
                   },
                   true, 1, true },
        LoudCase { "a mono input", [] (virelune::Parameters&) {}, false, 2, true }));

} // namespace
