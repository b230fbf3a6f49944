// The pieces the analysis checks with: its offline render, its first suggestions, the
// coherence of voice and double, and the stretch of a long recording it analyses.
#include "learn/analysis/Analysis.h"
#include "learn/analysis/Checking.h"
#include "support/EngineRun.h"
#include "support/Signals.h"

#include "engine/Denormals.h"
#include "engine/Doubler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace learn = virelune::learn;

namespace
{
constexpr double rate = 48000.0;
// Length of one second in samples at rate; the two constants must change together, since the tests
// use this one for lengths and offsets.
constexpr int second = 48000;

std::vector<float> steadyVoice (int length, double hz = 196.0, float level = 0.3f, double sampleRate = rate)
{
    testsignals::GlottalVoice singer;
    singer.sampleRate = sampleRate;
    singer.pitchHz = testsignals::steadyPitch (hz);
    singer.level = level;
    return testsignals::glottalVoice (singer, length);
}

// The render is the engine's output from song position 0, as the audio thread gives it
// (denormals flushed), shifted by the engine's latency: sample i answers voice sample i.
TEST (RenderMix, IsTheEngineOutputWithoutItsLatency)
{
    virelune::Parameters p;
    p.voices = 2;
    p.harmonics = 0.6f;
    p.mic1 = 1;
    p.input = 6.0f;  // forced to 0 dB
    p.mix = 0.5f;    // forced to 100 %
    p.bypass = true; // forced off
    auto voice = steadyVoice (second);
    // Five seconds of silence follow the second of voice, so the comparison also covers what the
    // engine puts out once the voice has stopped.
    voice.resize ((std::size_t) (6 * second), 0.0f);

    const auto render = learn::renderMix (p, voice, rate, nullptr);
    ASSERT_EQ (render.left.size(), voice.size());
    ASSERT_EQ (render.right.size(), voice.size());

    // This doubler renders nothing; it is prepared at the same rate only to be asked for its
    // latency.
    virelune::Doubler probe;
    probe.prepare (rate);
    const auto latency = (std::size_t) probe.latencySamples();
    auto padded = voice;
    // The last voice sample is answered latency samples later, so the engine needs that much more
    // input; without it engine.left[i + latency] would run past the end.
    padded.resize (voice.size() + latency, 0.0f);

    testengine::Stereo engine;
    {
        // The guard covers just the engine run. The samples are compared for exact equality below,
        // so both renders have to treat denormals alike.
        virelune::ScopedFlushDenormals flush;
        engine = testengine::render (learn::forRender (p), rate, padded, 512, 0);
    }
    // ASSERT stops at the first differing sample, instead of reporting up to 288000 of them.
    for (std::size_t i = 0; i < voice.size(); ++i)
    {
        ASSERT_EQ (render.left[i], engine.left[i + latency]) << "sample " << i;
        ASSERT_EQ (render.right[i], engine.right[i + latency]) << "sample " << i;
    }
}

TEST (RenderMix, GivesNothingWhenCancelled)
{
    // The flag is up before the call and the voice is not empty, so an empty mix can only come
    // from the cancel.
    const std::atomic<bool> cancel { true };
    EXPECT_TRUE (learn::renderMix ({}, steadyVoice (second), rate, &cancel).empty());
}

// One rule of the first suggestions: set changes the measures and user settings that matter, field
// selects the one suggestion that is compared. The other suggestions go unchecked in that case.
struct SuggestionCase
{
    const char* what;
    std::function<void (learn::Result&, virelune::Parameters&)> set;
    float learn::Result::*field;
    float expected;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case by its text, not
// as raw bytes.
void PrintTo (const SuggestionCase& c, std::ostream* os) { *os << c.what; }

class FirstSuggestion : public ::testing::TestWithParam<SuggestionCase> {};

TEST_P (FirstSuggestion, FollowsTheMeasures)
{
    const auto& c = GetParam();
    // Both start from their defaults for each case, so whatever set leaves alone has its default
    // value.
    learn::Result measures;
    virelune::Parameters user;
    c.set (measures, user);
    learn::suggestFirst (measures, user);
    EXPECT_NEAR (measures.*(c.field), c.expected, 1e-5f);
}

using R = learn::Result;
using P = virelune::Parameters;

// Switching the doubles from off to 0 dB at the same excess of 6 dB lifts sSib from 1 to 7, which
// is the 5.868 dB of levelTerm after rounding. The tolerance of 1e-5 means that the rounded value
// itself is expected. sPitch does not simply grow with the vibrato: 4 cents give 8, 6 cents only
// 5, and 30 cents 15.
INSTANTIATE_TEST_SUITE_P (
    Cases, FirstSuggestion,
    ::testing::Values (
        SuggestionCase { "jitter 0.3 %, shimmer 0.2 dB", [] (R& r, P&) { r.jitter = 0.3; r.shimmer = 0.2; }, &R::sHarm, 35.0f },
        SuggestionCase { "jitter 0.05 %, shimmer 0.02 dB", [] (R& r, P&) { r.jitter = 0.05; r.shimmer = 0.02; }, &R::sHarm, 10.0f },
        SuggestionCase { "a very rough voice", [] (R& r, P&) { r.jitter = 3.0; r.shimmer = 2.0; }, &R::sHarm, 100.0f },
        SuggestionCase { "pure voice, least breath", [] (R& r, P&) { r.hnr = 60.0; }, &R::sBreath, 0.005f },
        SuggestionCase { "breathy voice, most breath", [] (R& r, P&) { r.hnr = 5.0; }, &R::sBreath, 0.03f },
        SuggestionCase { "HNR 40 dB", [] (R& r, P&) { r.hnr = 40.0; }, &R::sBreath, 0.01f },
        SuggestionCase { "doubles 0 dB, sibilant excess 6 dB",
                         [] (R& r, P& p) { r.sibEx = 6.0; r.sibSec = 0.3; p.doubles = 0.0f; }, &R::sSib, 7.0f },
        SuggestionCase { "doubles off", [] (R& r, P& p) { r.sibEx = 6.0; r.sibSec = 0.3; p.doubles = -200.0f; }, &R::sSib, 1.0f },
        SuggestionCase { "doubles -5.87 dB add nothing",
                         [] (R& r, P& p) { r.sibEx = 4.0; r.sibSec = 0.3; p.doubles = -5.87f; }, &R::sSib, 0.0f },
        SuggestionCase { "strong sibilants, loud doubles, capped",
                         [] (R& r, P& p) { r.sibEx = 30.0; r.sibSec = 0.3; p.doubles = 6.0f; }, &R::sSib, 12.0f },
        SuggestionCase { "hardly any sibilants", [] (R& r, P& p) { r.sibEx = 12.0; r.sibSec = 0.05; p.doubles = 0.0f; }, &R::sSib, 0.0f },
        SuggestionCase { "steady level", [] (R& r, P&) { r.dynSd = 1.0; }, &R::sDyn, 0.5f },
        SuggestionCase { "dynamics 10 dB", [] (R& r, P&) { r.dynSd = 10.0; }, &R::sDyn, 2.0f },
        SuggestionCase { "dynamics 20 dB", [] (R& r, P&) { r.dynSd = 20.0; }, &R::sDyn, 3.0f },
        SuggestionCase { "no vibrato", [] (R& r, P&) { r.vibrato = 4.0; }, &R::sPitch, 8.0f },
        SuggestionCase { "slight vibrato", [] (R& r, P&) { r.vibrato = 6.0; }, &R::sPitch, 5.0f },
        SuggestionCase { "vibrato 30 cents", [] (R& r, P&) { r.vibrato = 30.0; }, &R::sPitch, 15.0f },
        SuggestionCase { "wide vibrato", [] (R& r, P&) { r.vibrato = 80.0; }, &R::sPitch, 20.0f }));

// Added as powers, doubles at -5.868 dB raise the voice by 1 dB: 10 log10 (10^0.1 - 1) = -5.868.
// The term is the distance above that point, so 0 dB gives 5.868 and 6 dB gives 11.868; below it
// the term is exactly 0.
TEST (LevelTerm, IsWhatTheDoublesAddAboveOneDecibel)
{
    EXPECT_EQ (learn::levelTerm (-200.0), 0.0);
    EXPECT_EQ (learn::levelTerm (-5.87), 0.0);
    // This is only 0.008 dB above the threshold, hence the tolerance of 0.02.
    EXPECT_NEAR (learn::levelTerm (-5.86), 0.0, 0.02);
    EXPECT_NEAR (learn::levelTerm (0.0), 5.868, 0.001);
    EXPECT_NEAR (learn::levelTerm (6.0), 11.868, 0.001);
}

// The voice is read shifted by the double's timing drift of each block, so a double
// that is the voice moved by exactly that drift is fully coherent with it; noise is
// not; and with no steadily voiced block there is nothing to measure.
TEST (Coherence, AlignsTheVoiceWithTheDoublesDrift)
{
    const int length = 4 * second;
    const auto voice = steadyVoice (length);
    const auto track = learn::pitchTrack (voice.data(), (unsigned long) length, rate, nullptr);

    virelune::Parameters p;
    p.timing = 40.0f;
    const std::size_t blocks = (std::size_t) length / 1024;
    std::vector<float> drifted ((std::size_t) length, 0.0f);
    for (std::size_t j = 0; j < drifted.size(); ++j)
    {
        // 192000 samples hold 187 whole blocks of 1024; the 512 samples left over take the drift
        // of the last whole block.
        const auto b = std::min (j / 1024, blocks - 1);
        // The drift is read at the middle of the block and rounded to whole samples. It has to be
        // the same figure coherence uses, or the first row would miss 0.999.
        const long offset = std::lround (virelune::Doubler::variationAt (p, p.take, 0, (double) (b * 1024 + 512), rate).timing);
        // Signed arithmetic, because a negative drift near the start points before the voice;
        // positions outside it become silence.
        const long at = (long) j + offset;
        drifted[j] = at >= 0 && at < length ? voice[(std::size_t) at] : 0.0f;
    }

    struct Row
    {
        const char* what;
        std::vector<float> doubled;
        // A reference, so the tracks must outlive the rows; both are declared before them.
        const learn::Track& track;
        double low, high;
    };
    const learn::Track silent = learn::pitchTrack (std::vector<float> ((std::size_t) length).data(), (unsigned long) length, rate, nullptr);
    // The noise in the third row is paired with the voice's own track, so its blocks count as
    // voiced and are really measured. With the silent track the same kind of noise must give
    // exactly 1, the value for nothing to measure.
    const Row rows[] = {
        { "the voice moved by the drift", drifted, track, 0.999, 1.0 },
        { "the voice not moved", voice, track, 0.0, 0.9 },
        { "independent noise", testsignals::whiteNoise (length, 0.3f), track, 0.0, 0.3 },
        { "no voiced block", testsignals::whiteNoise (length, 0.3f), silent, 1.0, 1.0 },
    };
    for (const auto& row : rows)
    {
        // Starts as true, so the check below also proves that coherence clears it.
        bool cancelled = true;
        const double value = learn::coherence (voice.data(), (std::size_t) length, row.doubled, p, row.track, rate,
                                               nullptr, cancelled);
        EXPECT_FALSE (cancelled) << row.what;
        EXPECT_GE (value, row.low) << row.what;
        // The margin of 1e-9 lets rounding carry a full coherence slightly above 1.
        EXPECT_LE (value, row.high + 1e-9) << row.what;
    }
}

// A long recording is analysed over the 60 s that hold the most sound; among equals
// the newest.
TEST (AnalysedStretch, TakesTheSixtySecondsWithTheMostVoice)
{
    // The low rate keeps the 900 s recording at 7.2 million samples.
    constexpr double slowRate = 8000.0;
    const std::size_t sixty = (std::size_t) (60 * slowRate);
    const auto recording = [&] (double seconds, double soundFrom, double soundTo)
    {
        std::vector<float> x ((std::size_t) (seconds * slowRate), 0.0f);
        // soundTo must not exceed seconds, as the loop writes without a bounds check. Everything
        // outside the sounding part stays exactly zero.
        for (auto i = (std::size_t) (soundFrom * slowRate); i < (std::size_t) (soundTo * slowRate); ++i)
            x[i] = 0.3f * (float) std::sin (0.2 * (double) i);
        return x;
    };

    struct Row
    {
        const char* what;
        std::vector<float> x;
        std::size_t offset, length;
    };
    // With 70 s recorded, the newest stretch starts at 10 s, which wins when all are equal, be it
    // in sound or in silence. Sound from 0 to 5 s is held whole only by the stretch at 0. Sound
    // from 700 to 750 s fits whole into any stretch starting between 690 and 700 s, and the newest
    // of these starts at 700 s.
    const Row rows[] = {
        { "exactly sixty seconds", recording (60.0, 0.0, 60.0), 0, sixty },
        { "voice all along: the newest", recording (70.0, 0.0, 70.0), (std::size_t) (10 * slowRate), sixty },
        { "voice at the start", recording (70.0, 0.0, 5.0), 0, sixty },
        { "voice in a late stretch", recording (900.0, 700.0, 750.0), (std::size_t) (700 * slowRate), sixty },
        { "silence: the newest", recording (70.0, 0.0, 0.0), (std::size_t) (10 * slowRate), sixty },
    };
    for (const auto& row : rows)
    {
        const auto stretch = learn::analysedStretch (row.x.data(), row.x.size(), slowRate);
        EXPECT_EQ (stretch.offset, row.offset) << row.what;
        EXPECT_EQ (stretch.length, row.length) << row.what;
    }
}

} // namespace
