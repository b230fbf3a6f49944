// The pitch tracker of the dry voice: periods, voicing gate, onsets, octave checks
// and the period lookup that the doubles and the display use.
#include "support/EngineRun.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using virelune::Doubler;

namespace
{
constexpr double rate = 48000.0;
constexpr double twoPi = 6.283185307179586;

struct Tracked
{
    std::vector<Doubler::Frame> frames; // oldest first
    std::vector<double> onsets;         // oldest first
};

// Runs the whole engine over the signal and collects what its analysis kept.
Tracked track (const std::vector<float>& signal)
{
    auto engine = std::make_unique<Doubler>();
    testengine::render (*engine, testengine::leadAlone(), rate, signal, {}, 512);

    Tracked out;
    const auto frameTotal = engine->frameCount;
    for (auto i = std::max<std::int64_t> (0, frameTotal - 512); i < frameTotal; ++i)
        out.frames.push_back (engine->frames[(std::size_t) (i & engine->frameMask)]);
    const int onsetTotal = engine->onsetCount;
    for (int i = std::max (0, onsetTotal - Doubler::maxOnsets); i < onsetTotal; ++i)
        out.onsets.push_back (engine->onsets[i % Doubler::maxOnsets]);
    return out;
}

// A sine whose frequency follows hz(seconds), by integrating the phase.
std::vector<float> sweep (const std::function<double (double)>& hz, int length, float amplitude = 0.5f)
{
    std::vector<float> out ((std::size_t) length);
    double phase = 0.0;
    for (int i = 0; i < length; ++i)
    {
        out[(std::size_t) i] = amplitude * (float) std::sin (phase);
        phase += twoPi * hz (i / rate) / rate;
    }
    return out;
}

struct SteadyCase
{
    const char* name;
    std::function<std::vector<float>()> make;
    bool voiced;
    double period = 0.0;
    double tolerance = 0.0;
};

void PrintTo (const SteadyCase& c, std::ostream* os) { *os << c.name; }

class SteadySignal : public ::testing::TestWithParam<SteadyCase> {};

// Voiced signals are voiced in every frame with the right period and begin with
// exactly one onset at the first frame; unvoiced ones never give a period or an onset.
TEST_P (SteadySignal, GivesItsPeriodOrNone)
{
    const auto c = GetParam();
    const auto tracked = track (c.make());
    ASSERT_GT (tracked.frames.size(), 150u);

    for (std::size_t i = 0; i < tracked.frames.size(); ++i)
    {
        const auto& frame = tracked.frames[i];
        ASSERT_EQ (frame.voiced, c.voiced) << "frame " << i << " level " << frame.levelDb;
        if (c.voiced)
            ASSERT_NEAR (frame.period, c.period, c.tolerance) << "frame " << i;
        else
            ASSERT_EQ (frame.period, 0.0f) << "frame " << i;
    }

    if (c.voiced)
    {
        ASSERT_EQ (tracked.onsets.size(), 1u);
        EXPECT_EQ (tracked.onsets[0], 1024.0) << "the first frame's window is centred 512 decimated samples in";
    }
    else
    {
        EXPECT_TRUE (tracked.onsets.empty());
    }
}

testsignals::GlottalVoice steadyVoice (double hz)
{
    testsignals::GlottalVoice voice;
    voice.pitchHz = testsignals::steadyPitch (hz);
    return voice;
}

INSTANTIATE_TEST_SUITE_P (Signals, SteadySignal, ::testing::Values (
    SteadyCase { "sine 220 Hz at 0 dBFS", [] { return testsignals::sine (220.0, rate, 48000, 1.0f); }, true, 48000.0 / 220.0, 0.05 },
    SteadyCase { "glottal voice 150 Hz", [] { return testsignals::glottalVoice (steadyVoice (150.0), 48000); }, true, 320.0, 0.3 },
    SteadyCase { "sine at -50 dBFS", [] { return testsignals::sine (220.0, rate, 48000, 0.00316228f); }, true, 48000.0 / 220.0, 0.05 },
    SteadyCase { "sine at -58 dBFS", [] { return testsignals::sine (220.0, rate, 48000, 0.00125893f); }, false },
    SteadyCase { "white noise", [] { return testsignals::whiteNoise (96000, 0.5f); }, false },
    SteadyCase { "silence", [] { return std::vector<float> (48000, 0.0f); }, false }));

// A fifth up is one new onset where it happens; a fast glide that never moves 80
// cents between two frames is none.
TEST (PitchOnsets, JumpsAreOnsetsGlidesAreNot)
{
    testsignals::GlottalVoice voice;
    voice.pitchHz = testsignals::notes ({ 200.0, 200.0 * std::pow (2.0, 702.0 / 1200.0) }, 0.5);
    const auto jump = track (testsignals::glottalVoice (voice, 48000));
    ASSERT_EQ (jump.onsets.size(), 2u);
    EXPECT_EQ (jump.onsets[0], 1024.0);
    EXPECT_NEAR (jump.onsets[1], 24000.0, 1024.0) << "the frame whose window holds the new note";

    // 50 cents per 256-sample frame: 80 Hz to about 630 Hz in 0.35 s.
    const auto glide = track (sweep ([] (double s) { return 80.0 * std::pow (2.0, 50.0 / 1200.0 * s * rate / 256.0); },
                                     16800));
    ASSERT_EQ (glide.onsets.size(), 1u) << "only the first voiced frame";
    for (std::size_t i = 1; i < glide.frames.size(); ++i)
        ASSERT_TRUE (glide.frames[i].voiced) << "frame " << i;
}

struct RunCase
{
    std::int32_t unvoicedBefore;
    bool onset;
};

class UnvoicedRun : public ::testing::TestWithParam<RunCase> {};

// Two or more unvoiced frames before a voiced one make it an onset, even at the same
// pitch; a single unvoiced frame does not.
TEST_P (UnvoicedRun, DecidesTheOnset)
{
    const auto c = GetParam();
    auto engine = std::make_unique<Doubler>();
    engine->prepare (rate);
    const auto tone = testsignals::sine (220.0, rate, 4096, 0.5f);
    for (int i = 0; i < 3840; ++i)
        engine->feedPitch (tone[(std::size_t) i]);
    ASSERT_EQ (engine->frameCount, 8);
    ASSERT_EQ (engine->onsetCount, 1);

    engine->unvoicedRun = c.unvoicedBefore;
    for (int i = 3840; i < 4096; ++i)
        engine->feedPitch (tone[(std::size_t) i]);
    ASSERT_EQ (engine->frameCount, 9);
    EXPECT_EQ (engine->onsetCount, c.onset ? 2 : 1);
    EXPECT_EQ (engine->unvoicedRun, 0);
}

INSTANTIATE_TEST_SUITE_P (Runs, UnvoicedRun, ::testing::Values (RunCase { 0, false }, RunCase { 1, false },
                                                                  RunCase { 2, true }, RunCase { 9, true }));

// 150 Hz whose fundamental fades under its octave: alone, the weak-fundamental sound
// is heard an octave up, but after voiced frames at 150 Hz the octave check keeps it.
TEST (PitchOctave, FadingFundamentalKeepsTheOctave)
{
    const auto make = [] (std::function<double (double)> fundamental)
    {
        std::vector<float> out (72000);
        for (int i = 0; i < (int) out.size(); ++i)
        {
            const double s = i / rate;
            out[(std::size_t) i] = 0.4f * (float) (fundamental (s) * std::sin (twoPi * 150.0 * s) + std::sin (twoPi * 300.0 * s));
        }
        return out;
    };

    const auto weakAlone = track (make ([] (double) { return 0.1; }));
    for (const auto& frame : weakAlone.frames)
        ASSERT_NEAR (frame.period, 160.0f, 0.5f);

    const auto fading = track (make ([] (double s) { return s < 0.3 ? 1.0 : std::max (0.1, 1.0 - 3.0 * (s - 0.3)); }));
    for (std::size_t i = 0; i < fading.frames.size(); ++i)
    {
        ASSERT_TRUE (fading.frames[i].voiced) << "frame " << i;
        ASSERT_NEAR (fading.frames[i].period, 320.0f, 0.5f) << "frame " << i;
    }
    EXPECT_EQ (fading.onsets.size(), 1u);
}

// Above 1100 Hz the dip lies below the shortest lag searched; the refinement must not
// carry the period past the range the search covers.
TEST (PitchRange, PeriodNeverBelowTheShortestLag)
{
    const auto tracked = track (testsignals::sine (1150.0, rate, 24000, 0.5f));
    for (std::size_t i = 0; i < tracked.frames.size(); ++i)
    {
        ASSERT_TRUE (tracked.frames[i].voiced) << "frame " << i;
        ASSERT_EQ (tracked.frames[i].period, 42.0f) << "frame " << i << ": 21 decimated samples at D = 2";
    }
}

// The counters of a session that runs for months stay defined: the unvoiced run stops
// at its ceiling and the onset count folds without losing its place in the ring.
TEST (PitchCounters, LongSessionsStayDefined)
{
    auto engine = std::make_unique<Doubler>();
    engine->prepare (rate);
    engine->unvoicedRun = std::numeric_limits<std::int32_t>::max() - 1;
    for (int i = 0; i < 4096; ++i)
        engine->feedPitch (0.0f);
    EXPECT_EQ (engine->unvoicedRun, std::numeric_limits<std::int32_t>::max());

    const std::int32_t nearCeiling = (1 << 30) - 1;
    engine->onsetCount = nearCeiling;
    const auto silentFrames = engine->frameCount;
    for (float x : testsignals::sine (220.0, rate, 4096, 0.5f))
        engine->feedPitch (x);
    EXPECT_EQ (engine->unvoicedRun, 0);

    std::int64_t firstVoiced = silentFrames;
    while (! engine->frames[(std::size_t) (firstVoiced & engine->frameMask)].voiced)
        ++firstVoiced;
    ASSERT_LT (firstVoiced, engine->frameCount);

    EXPECT_EQ (engine->onsetCount, 1 << 29) << "one onset: the count reached 2^30 and folded";
    EXPECT_EQ (engine->onsets[(engine->onsetCount - 1) % Doubler::maxOnsets], 1024.0 + (double) firstVoiced * 256.0);
}

// periodAt over hand-made frames: 600 frames, so the oldest 89 are out of reach.
class PeriodLookup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine->prepare (rate);
        engine->reset (0);
        for (std::int64_t i = 0; i < 600; ++i)
        {
            const bool voiced = i != 300 && i != 400;
            engine->frames[(std::size_t) (i & engine->frameMask)] = { voiced, voiced ? 100.0f + (float) i : 0.0f, -20.0f };
        }
        engine->frameCount = 600;
    }

    double timeOf (double frame) const { return engine->firstFrameTime + frame * 256.0; }

    std::unique_ptr<Doubler> engine = std::make_unique<Doubler>();
};

TEST_F (PeriodLookup, InterpolatesGeometricallyAndClampsToTheHistory)
{
    struct Case
    {
        double frame;
        bool voiced;
        double period;
    };
    const Case cases[] {
        { 200.0, true, 300.0 },
        { 200.25, true, 300.0 * std::pow (301.0 / 300.0, 0.25) },
        { 200.75, true, 300.0 * std::pow (301.0 / 300.0, 0.75) },
        { 299.4, true, 399.0 },      // next frame unvoiced: the nearer frame alone
        { 299.6, false, 0.0 },       // nearer frame unvoiced
        { 89.0, true, 189.0 },       // the oldest reachable frame
        { 50.0, true, 189.0 },       // before it: its value
        { -1e12, true, 189.0 },
        { 599.0, true, 699.0 },      // the newest
        { 700.0, true, 699.0 },      // after it: its value
        { 1e15, true, 699.0 },
    };
    for (const auto& c : cases)
    {
        float period = -1.0f;
        ASSERT_EQ (engine->periodAt (timeOf (c.frame), period), c.voiced) << "frame " << c.frame;
        if (c.voiced)
        {
            EXPECT_NEAR (period, c.period, 1e-3 * c.period) << "frame " << c.frame;
        }
    }
}

TEST_F (PeriodLookup, NothingBeforeTheFirstFrame)
{
    engine->frameCount = 0;
    float period = -1.0f;
    EXPECT_FALSE (engine->periodAt (timeOf (0.0), period));
}
} // namespace
