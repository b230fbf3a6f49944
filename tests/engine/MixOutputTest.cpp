// Everything after the doubles bus: pan laws and placement, the level glides, the
// limiter that looks ahead, summing to mono, and the fade in and out of bypass.
#include "support/Analysis.h"
#include "support/EngineRun.h"
#include "support/Signals.h"

#include "engine/Doubler.h"
#include "engine/PanLaw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

using virelune::Doubler;
using virelune::Parameters;
using virelune::StereoMode;

namespace
{
// Most tests run at this rate and their sample counts follow from it: 960 samples are 20 ms and
// 2880 are 60 ms. Changing it means reworking those counts, and K in ScanLimiter too.
constexpr double rate = 48000.0;
// Delay of the whole engine in samples: what goes in at index i - latency is expected at output
// index i. A loop that starts below this value needs a guard, as in the bypass test, or the input
// index turns negative.
constexpr int latency = 7272;
// This is -0.3 dB relative to full scale, since 10^(-0.3 / 20) = 0.96605.
constexpr float ceiling = 0.966050922870636f;

// ---- pan laws and placement ----

struct PanCase
{
    // Runs from -1, hard left, to 1, hard right.
    float position;
    // Law 0 is -3 dB, 1 is -4.5 dB and 2 is -6 dB.
    int law;
    // The expected gains are relative to the centre, where both are 1 under each law, so the side
    // the signal moves to rises above 1.
    float left, right;
};

class PanLaw : public ::testing::TestWithParam<PanCase> {};

TEST_P (PanLaw, GivesTheLawsGains)
{
    const auto c = GetParam();
    const auto gains = virelune::panGains (c.position, c.law);
    EXPECT_NEAR (gains.left, c.left, 1e-5f);
    EXPECT_NEAR (gains.right, c.right, 1e-5f);
}

// Worked at position 0.5: law 0 turns it into an angle of 67.5 degrees, giving 1.41421 * cos =
// 0.54120 and 1.41421 * sin = 1.30656. Law 2 is linear, 1 - 0.5 and 1 + 0.5. Law 1 is the
// geometric mean of those two, for example sqrt (0.54120 * 0.5) = 0.52019. At a hard pan the three
// laws reach 2^0.5, 2^0.75 and 2.
INSTANTIATE_TEST_SUITE_P (Laws, PanLaw, ::testing::Values (
    PanCase { 0.0f, 0, 1.0f, 1.0f }, PanCase { 0.0f, 1, 1.0f, 1.0f }, PanCase { 0.0f, 2, 1.0f, 1.0f },
    PanCase { 1.0f, 0, 0.0f, 1.41421f }, PanCase { -1.0f, 2, 2.0f, 0.0f },
    PanCase { 1.0f, 1, 0.0f, 1.68179f }, PanCase { -1.0f, 1, 1.68179f, 0.0f },
    PanCase { 0.5f, 0, 0.54120f, 1.30656f }, PanCase { 0.5f, 1, 0.52019f, 1.39994f },
    PanCase { 0.5f, 2, 0.5f, 1.5f },
    PanCase { 3.0f, 0, 0.0f, 1.41421f },             // positions beyond the edges are clamped
    PanCase { -0.5f, -4, 1.30656f, 0.54120f },       // laws below 0 are the -3 dB law
    PanCase { -0.5f, 9, 1.5f, 0.5f }));              // laws above 2 are the -6 dB law

// Right next to a hard pan the rounded trigonometry leaves a tiny negative product
// under the -4.5 dB law's square root; every position must give finite gains.
TEST (PanLawEdges, EveryPositionNearTheEdgesIsFinite)
{
    for (int law = 0; law <= 2; ++law)
        for (float edge : { -1.0f, 1.0f })
        {
            float p = edge;
            for (int step = 0; step < 20000; ++step)
            {
                const auto gains = virelune::panGains (p, law);
                ASSERT_TRUE (std::isfinite (gains.left) && std::isfinite (gains.right)) << p << " law " << law;
                // The left gain is the one that vanishes at the right edge. Rounding pi / 2 can
                // leave its cosine a few 1e-8 below zero, so the bound sits slightly under zero
                // instead of at it.
                ASSERT_GE (gains.left, -1e-7f);
                // Moves by one representable float at a time, so 20000 neighbouring values next to
                // the edge are tried without a gap.
                p = std::nextafter (p, 0.0f);
            }
        }
}

struct PlacementCase
{
    const char* what;
    std::int32_t stereo, voices, pairmode;
    float width, pos1, pos2;
    // These are expected positions from -1 to 1, not gains; the test turns them into gains with
    // panGains.
    float double1, double2, lead;
};

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P (Placement, PutsDoublesAndLeadWhereTheModeSays)
{
    const auto c = GetParam();
    auto engine = std::make_unique<Doubler>();
    engine->prepare (rate);
    Parameters p;
    p.stereo = c.stereo;
    p.voices = c.voices;
    p.pairmode = c.pairmode;
    p.width = c.width;
    p.pos1 = c.pos1;
    p.pos2 = c.pos2;
    p.panlaw = 1;
    engine->setParameters (p);
    // Placement is worked out from the settings just stored and from the number of doubles that
    // are rendered, so it has to follow setParameters.
    engine->preparePlacement (engine->renderedVoices());

    const float expected[3] { c.double1, c.double2, c.lead };
    const float left[3] { engine->panLeft[0], engine->panLeft[1], engine->leadPanLeft };
    const float right[3] { engine->panRight[0], engine->panRight[1], engine->leadPanRight };
    for (int i = 0; i < 3; ++i)
    {
        // The law must be the one set in p.panlaw above. The comparison is exact, so the engine
        // has to arrive at the same float position as the table, not merely at a close one.
        const auto gains = virelune::panGains (expected[i], 1);
        EXPECT_EQ (left[i], gains.left) << c.what << ", item " << i;
        EXPECT_EQ (right[i], gains.right) << c.what << ", item " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Modes, Placement, ::testing::Values (
    PlacementCase { "Pair, one double, lead left", StereoMode::Pair, 1, 0, 0.8f, 0.0f, 0.0f, 0.8f, 0.0f, -0.8f },
    PlacementCase { "Pair, one double, lead centre", StereoMode::Pair, 1, 1, 0.8f, 0.0f, 0.0f, 0.8f, 0.0f, 0.0f },
    PlacementCase { "Pair, two doubles", StereoMode::Pair, 2, 0, 0.6f, 0.0f, 0.0f, 0.3f, 0.6f, -0.6f },
    PlacementCase { "Spread", StereoMode::Spread, 2, 0, 0.5f, 0.8f, -1.0f, 0.4f, -0.5f, 0.0f },
    PlacementCase { "Spread clamps positions and width", StereoMode::Spread, 2, 0, 1.5f, 2.0f, -0.3f, 1.0f, -0.3f, 0.0f },
    PlacementCase { "Spread, second double not rendered", StereoMode::Spread, 1, 0, 1.0f, 0.7f, -0.7f, 0.7f, 0.0f, 0.0f },
    PlacementCase { "Mono", StereoMode::Mono, 2, 0, 1.0f, 1.0f, -1.0f, 0.0f, 0.0f, 0.0f },
    PlacementCase { "unknown mode is Mono", 7, 2, 0, 1.0f, 1.0f, -1.0f, 0.0f, 0.0f, 0.0f }));

// ---- levels ----

TEST (MixLevels, DoublesTargetSharesTheLevelBetweenTheDoubles)
{
    auto engine = std::make_unique<Doubler>();
    engine->prepare (rate);
    Parameters p;
    p.doubles = -3.0f;
    engine->setParameters (p);
    // -3 dB is a factor of 0.70795. Two doubles each get that divided by sqrt (2), 0.50059, so
    // their summed power equals that of a single double at the full level.
    EXPECT_NEAR (engine->blockTargets (2).doubles, 0.50059f, 1e-5f);
    EXPECT_NEAR (engine->blockTargets (1).doubles, 0.70795f, 1e-5f);

    p.doubles = -200.0f;
    p.original = -200.0f;
    engine->setParameters (p);
    // -200 dB stays an ordinary factor of 1e-10; a low level is not rounded to silence.
    EXPECT_NEAR (engine->blockTargets (1).lead, 1e-10f, 1e-15f);

    p.bypass = true;
    p.input = 12.0f;
    p.output = -6.0f;
    engine->setParameters (p);
    // Bypass overrides the +12 dB and -6 dB set above: both gains aim at unity, and a blend of 0
    // selects the raw signal.
    const auto bypassed = engine->blockTargets (1);
    EXPECT_EQ (bypassed.input, 1.0f);
    EXPECT_EQ (bypassed.output, 1.0f);
    EXPECT_EQ (bypassed.blend, 0.0f);
}

struct LeadGainCase
{
    const char* what;
    float input, output, original;
    bool lead;
    // Linear factor expected from input to output, 10^(dB / 20) with the three dB values added up;
    // 0 when the lead is off.
    float gain;
};

class LeadGain : public ::testing::TestWithParam<LeadGainCase> {};

// Lead alone, once the levels have settled: the output is the input delayed by the
// latency, scaled by input gain, Lead Level and output gain together.
TEST_P (LeadGain, ScalesTheDelayedInput)
{
    const auto c = GetParam();
    auto p = testengine::leadAlone();
    p.input = c.input;
    p.output = c.output;
    p.original = c.original;
    p.lead = c.lead;

    const auto input = testsignals::whiteNoise (36000, 0.2f);
    const auto out = testengine::render (p, rate, input);
    // The first half second is skipped so that the level glides have reached their targets. The
    // check also needs the limiter idle, because any gain reduction would break the fixed ratio.
    for (int i = 24000; i < (int) input.size(); ++i)
        ASSERT_NEAR (out.left[(std::size_t) i], c.gain * input[(std::size_t) (i - latency)], 1e-6f) << c.what;
}

INSTANTIATE_TEST_SUITE_P (Settings, LeadGain, ::testing::Values (
    LeadGainCase { "unity", 0.0f, 0.0f, 0.0f, true, 1.0f },
    LeadGainCase { "input +6 dB", 6.0f, 0.0f, 0.0f, true, 1.9952623f },
    LeadGainCase { "output -6 dB", 0.0f, -6.0f, 0.0f, true, 0.5011872f },
    LeadGainCase { "input +6 dB and output -6 dB cancel", 6.0f, -6.0f, 0.0f, true, 1.0f },
    LeadGainCase { "Lead Level -12 dB", 0.0f, 0.0f, -12.0f, true, 0.2511886f },
    LeadGainCase { "LEAD off", 0.0f, 0.0f, 0.0f, false, 0.0f }));

struct PairLeadCase
{
    std::int32_t pairmode;
    float blend;
    float position;
};

class PairLead : public ::testing::TestWithParam<PairLeadCase> {};

// In Pair mode the lead is summed to mono and placed; with "Lead L / doubles R" it
// moves from -width toward the centre as Blend falls.
TEST_P (PairLead, SitsWherePairModeAndBlendPutIt)
{
    const auto c = GetParam();
    auto p = testengine::leadAlone();
    p.stereo = StereoMode::Pair;
    p.width = 0.8f;
    p.pairmode = c.pairmode;
    p.mix = c.blend;
    p.panlaw = 0;

    // The two channels carry different noise, so a lead that was not summed to mono, or took only
    // one side, would miss the expected mean.
    const auto left = testsignals::whiteNoise (36000, 0.2f, 3);
    const auto right = testsignals::whiteNoise (36000, 0.2f, 4);
    auto engine = std::make_unique<Doubler>();
    const auto out = testengine::render (*engine, p, rate, left, right, 512);

    // Uses law 0 because p.panlaw is 0 here, unlike in the Placement tests.
    const auto gains = virelune::panGains (c.position, 0);
    for (int i = 24000; i < (int) left.size(); ++i)
    {
        const float m = 0.5f * (left[(std::size_t) (i - latency)] + right[(std::size_t) (i - latency)]);
        ASSERT_NEAR (out.left[(std::size_t) i], gains.left * m, 1e-6f);
        ASSERT_NEAR (out.right[(std::size_t) i], gains.right * m, 1e-6f);
    }
}

// With pairmode 0 the position is -width * blend: -0.8 * 0.5 = -0.4, and a blend of 0 puts the
// lead in the centre. The last case has the same blend with pairmode 1 and stays at the centre.
INSTANTIATE_TEST_SUITE_P (Modes, PairLead, ::testing::Values (
    PairLeadCase { 0, 1.0f, -0.8f }, PairLeadCase { 0, 0.5f, -0.4f }, PairLeadCase { 0, 0.0f, 0.0f },
    PairLeadCase { 1, 0.5f, 0.0f }));

// A glide ends exactly on its target, from above or below, at any rate; a float
// glide left to itself would stall a few 1e-5 short of it.
TEST (MixLevels, GlidesEndExactlyOnTheirTargets)
{
    for (double fs : { 44100.0, 96000.0, 192000.0 })
        for (float blend : { 0.5f, 0.93f, 0.07f })
        {
            auto engine = std::make_unique<Doubler>();
            engine->prepare (fs);
            Parameters p;
            p.mix = blend;
            p.original = -7.0f;
            p.doubles = 2.5f;
            p.output = 3.0f;
            p.input = -5.0f;
            engine->setParameters (p);
            // The targets are taken once and handed unchanged to both smoothers, which are stepped
            // directly without any audio.
            const auto targets = engine->blockTargets (1);
            // One second of steps at each rate, so the same time is allowed for the glides
            // whatever fs is.
            for (int i = 0; i < (int) fs; ++i)
            {
                engine->smoothInputGain (targets);
                engine->smoothLevels (targets);
            }
            // Exact comparisons on purpose: a glide that only came close would fail here.
            EXPECT_EQ (engine->blendLevel, targets.blend) << fs;
            EXPECT_EQ (engine->leadLevel, targets.lead) << fs;
            EXPECT_EQ (engine->doublesLevel, targets.doubles) << fs;
            EXPECT_EQ (engine->outputGain, targets.output) << fs;
            EXPECT_EQ (engine->inputGain, targets.input) << fs;
        }
}

// ---- limiter ----

// The limiter as its definition reads: the minimum of the K + 1 newest gains found by
// scanning them. The engine finds the same minimum with a monotonic queue.
struct ScanLimiter
{
    // Lookahead in samples. It is fixed here, so the fixture checks that the engine uses the same
    // value before the two are compared.
    int K = 72;
    // The rings hold 256 entries, a power of two, so masking wraps an index. The furthest read
    // goes back K + 1 = 73 entries and must stay below the ring size. Before enough samples have
    // come in, w - j is negative and wraps to slots still holding their initial value: -1 & 255 is
    // 255.
    std::int64_t mask = 255;
    std::vector<float> delay = std::vector<float> (256, 0.0f);
    std::vector<float> gains = std::vector<float> (256, 1.0f);
    std::vector<float> minima = std::vector<float> (256, 1.0f);
    std::int64_t written = 0;
    float gain = 1.0f;
    // Sum of the last K + 1 minima, kept running. It starts at 73 because the ring of minima
    // starts filled with 1; the two initial values have to agree or the average would be off for
    // good.
    double sum = 73.0;
    float release = (float) (1.0 - std::exp (-1.0 / (0.06 * rate)));

    float process (float x)
    {
        const std::int64_t w = written++;
        delay[(std::size_t) (w & mask)] = x;
        const float peak = std::abs (x);
        // The gain that would bring this sample down to the ceiling, or 1 if it is already below:
        // a sample of 2 needs 0.483.
        gains[(std::size_t) (w & mask)] = peak > ceiling ? ceiling / peak : 1.0f;
        float m = 1.0f;
        for (int j = 0; j <= K; ++j)
            m = std::min (m, gains[(std::size_t) ((w - j) & mask)]);
        // Adds the newest minimum and drops the one leaving the window. Each of the K + 1 minima
        // that remain covers the sample about to leave the delay line, so their average cannot
        // exceed the gain that sample needs.
        sum = sum + m - minima[(std::size_t) ((w - K - 1) & mask)];
        minima[(std::size_t) (w & mask)] = m;
        const float average = (float) (sum / (double) (K + 1));
        // A drop is followed at once, since the averaging has already smoothed it; a rise is
        // slowed by the release, which covers about 1/2880 of the remaining distance per sample.
        gain = gain > average ? average : gain + (average - gain) * release;
        return delay[(std::size_t) ((w - K) & mask)] * gain;
    }
};

class Limiter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = std::make_unique<Doubler>();
        engine->prepare (rate);
        Parameters p;
        // Mono puts the lead in the centre, where its pan gain is 1, so the signal reaches the
        // limiter unscaled.
        p.stereo = StereoMode::Mono;
        engine->setParameters (p);
        engine->reset (0);
        ASSERT_EQ (engine->limiterLookahead, 72);
    }

    // The signal straight into the limiter: the lead at unity, no doubles.
    float limit (float x)
    {
        float L = 0.0f, R = 0.0f;
        // The position t must advance by one on each call, so tests that call mixAndLimit
        // themselves use the same counter.
        engine->mixAndLimit (x, x, 0.0f, 0.0f, t++, L, R);
        return L;
    }

    std::unique_ptr<Doubler> engine;
    std::int64_t t = 0;
};

TEST_F (Limiter, QueueFindsTheSameMinimumAsTheScan)
{
    std::mt19937 random (9);
    std::uniform_real_distribution<float> level (-1.0f, 1.0f);
    std::uniform_int_distribution<int> burst (0, 400);
    ScanLimiter reference;
    for (int i = 0; i < 96000; ++i)
    {
        // Stretches of 4000 samples alternate between staying below the ceiling, where the gain
        // recovers, and reaching up to 3, where it is pulled down. About one sample in 400 is also
        // made 8 times larger, which puts isolated deep minima into the window.
        float x = level (random) * (i / 4000 % 2 == 0 ? 0.5f : 3.0f);
        if (burst (random) == 0)
            x *= 8.0f;
        // Exact equality requires the engine to do the same float arithmetic in the same order,
        // not just to find the same minimum.
        ASSERT_EQ (limit (x), reference.process (x)) << "sample " << i;
    }
}

TEST_F (Limiter, LoneSampleIsHeldAtTheCeilingAndTheGainRecoversIn60ms)
{
    constexpr float background = 0.1f;
    constexpr int peakAt = 1000;
    const int K = engine->limiterLookahead;
    std::vector<float> gain;
    for (int i = 0; i < 12000; ++i)
    {
        const float y = limit (i == peakAt ? 2.0f : background);
        gain.push_back (engine->limiterGain);
        // The first K outputs come from the still empty delay line, and the peak itself is checked
        // separately below.
        if (i >= K && i != peakAt + K)
        {
            ASSERT_EQ (y, background * engine->limiterGain) << "the output is the delayed input times the gain, " << i;
        }
        if (i == peakAt + K)
        {
            EXPECT_NEAR (y, ceiling, 1e-6f) << "the peak leaves the delay line at the ceiling";
        }
    }

    // The gain falls in K + 1 equal steps to the value the peak needs...
    const float needed = ceiling / 2.0f;
    EXPECT_EQ (gain[(std::size_t) (peakAt - 1)], 1.0f);
    // For a peak of 2 the gain goes from 1 to 0.483 in 73 steps of about 0.0071, one for each
    // minimum of 1 replaced by 0.483 in the average.
    for (int i = peakAt; i < peakAt + K; ++i)
        ASSERT_NEAR (gain[(std::size_t) i] - gain[(std::size_t) (i + 1)], (1.0f - needed) / (float) (K + 1), 1e-6f) << i;

    // ...and once the window has passed the peak it comes back with a 60 ms time
    // constant: 63 % of the way in 2880 samples.
    const int released = peakAt + 2 * K + 1;
    const double start = 1.0 - gain[(std::size_t) released];
    const double after60ms = 1.0 - gain[(std::size_t) (released + 2880)];
    EXPECT_NEAR (after60ms / start, std::exp (-1.0), 2e-3);
    EXPECT_GT ((gain[(std::size_t) (released + 2880)] - needed) / (1.0f - needed), 0.63f);
}

TEST (LimiterOutput, LoudSineComesOutAtTheCeiling)
{
    const auto input = testsignals::sine (1000.0, rate, 48000, 1.99526f); // +6 dBFS
    const auto out = testengine::render (testengine::leadAlone(), rate, input);
    EXPECT_LE (testanalysis::peak (out.left), ceiling + 1e-7);
    EXPECT_LE (testanalysis::peak (out.right), ceiling + 1e-7);
    // At 48 samples per cycle the peaks are 24 samples apart, so the 73-sample window holds at
    // least one at all times. The gain therefore stays level and the peaks come out at the
    // ceiling, not below it.
    EXPECT_NEAR (testanalysis::peak (out.left, 24000), ceiling, 1e-5);
}

TEST_F (Limiter, NonFiniteInputNeverLeaves)
{
    std::vector<float> out;
    // 3e38 is finite but close to the float maximum of about 3.4e38, so scaling or summing it can
    // still overflow.
    for (float x : { NAN, INFINITY, -INFINITY, 3e38f, 0.5f })
    {
        float L = 0.0f, R = 0.0f;
        engine->mixAndLimit (x, 0.2f, x, 0.0f, t++, L, R);
        out.push_back (L);
        out.push_back (R);
    }
    // 200 samples carry the bad input out of the delay line and the window. The release alone
    // would bring a gain near 0 back by only about 7 % in that time, so the last check also
    // demands that no deep reduction was left behind.
    for (int i = 0; i < 200; ++i)
        out.push_back (limit (0.5f));
    EXPECT_TRUE (testanalysis::allFinite (out));
    EXPECT_NEAR (out.back(), 0.5f, 1e-3f) << "the limiter recovers";
}

// ---- Mono Check and bypass ----

TEST (MonoCheck, OppositeChannelsCancel)
{
    auto p = testengine::leadAlone();
    p.monocheck = true;
    const auto left = testsignals::whiteNoise (24000, 0.4f);
    std::vector<float> right (left.size());
    // An exact negation, so the mono sum is exactly zero and the peaks can be compared with 0.0.
    std::transform (left.begin(), left.end(), right.begin(), [] (float x) { return -x; });

    auto engine = std::make_unique<Doubler>();
    const auto out = testengine::render (*engine, p, rate, left, right, 512);
    EXPECT_EQ (testanalysis::peak (out.left), 0.0);
    EXPECT_EQ (testanalysis::peak (out.right), 0.0);

    p.monocheck = false;
    const auto open = testengine::render (*engine, p, rate, left, right, 512);
    EXPECT_GT (testanalysis::peak (open.left), 0.3) << "without Mono Check the channels stay";
}

// Bypassed, the output is the raw input delayed by the latency, whatever the Input
// gain: the bypass reads rings filled before that gain.
TEST (Bypass, GivesTheRawInputDelayedByTheLatency)
{
    auto p = testengine::leadAlone();
    p.bypass = true;
    p.input = 12.0f;
    p.output = -9.0f;
    p.drive = 0.8f;

    const auto left = testsignals::whiteNoise (24000, 0.5f, 21);
    const auto right = testsignals::sine (300.0, rate, 24000, 0.7f);
    auto engine = std::make_unique<Doubler>();
    const auto out = testengine::render (*engine, p, rate, left, right, 480);
    // Starts at sample 0 without settling time: an engine that starts out bypassed must not fade
    // into it. The first latency samples have to be exact silence.
    for (int i = 0; i < (int) left.size(); ++i)
    {
        const bool delayed = i >= latency;
        ASSERT_EQ (out.left[(std::size_t) i], delayed ? left[(std::size_t) (i - latency)] : 0.0f) << i;
        ASSERT_EQ (out.right[(std::size_t) i], delayed ? right[(std::size_t) (i - latency)] : 0.0f) << i;
    }
}

// Switching bypass on crossfades linearly over 20 ms from the processed output (here
// the lead at +6 dB Input) to the raw input.
TEST (Bypass, SwitchingOnCrossfadesOver20ms)
{
    auto p = testengine::leadAlone();
    p.input = 6.0f;
    const int length = 36000, switchAt = 24000;
    const auto input = testsignals::sine (250.0, rate, length, 0.1f);

    auto engine = std::make_unique<Doubler>();
    engine->prepare (rate);
    std::vector<float> out ((std::size_t) length), right ((std::size_t) length);
    for (int offset = 0; offset < length; offset += 480)
    {
        // switchAt is 50 blocks of 480, so the setting changes exactly on a block boundary and the
        // fade starts at switchAt.
        p.bypass = offset >= switchAt;
        engine->setParameters (p);
        const float* in[1] { input.data() + offset };
        float* outs[2] { out.data() + offset, right.data() + offset };
        engine->process (in, 1, outs, 2, 480, offset);
    }

    const auto ratioAt = [&] (int i)
    {
        return out[(std::size_t) i] / input[(std::size_t) (i - latency)];
    };
    // Dividing by an input near a zero crossing would magnify rounding, so the search goes from
    // mid-fade to the next sample close to the crest of the 0.1 sine.
    int peakNear = switchAt + 480;
    while (std::abs (input[(std::size_t) (peakNear - latency)]) < 0.09f)
        ++peakNear;
    EXPECT_NEAR (ratioAt (switchAt - 100), 1.99526f, 1e-4f);
    // Sample n after the switch has faded by (n + 1) / 960. At n = 479 that is one half, giving
    // 1.99526 - 0.49763 = 1.49763.
    EXPECT_NEAR (ratioAt (peakNear), 1.99526f - (float) (peakNear - switchAt + 1) / 960.0f * 0.99526f, 2e-3f);
    for (int i = switchAt + 961; i < length; ++i)
        ASSERT_EQ (out[(std::size_t) i], input[(std::size_t) (i - latency)]) << i;
}
} // namespace
