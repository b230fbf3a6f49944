// The colour of a double after its grains: tone tilt, breath noise, the voice mask and
// the left/right all-passes, and its placement on the doubles bus.
#include "support/Analysis.h"
#include "support/EngineRun.h"
#include "support/Signals.h"
#include "support/Transfer.h"

#include "engine/Doubler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>

using virelune::Doubler;

namespace
{
constexpr double fs = 48000.0;
constexpr double twoPi = 6.283185307179586;

// One double's stage run the way process runs it: colour and place each sample, then
// (while Harmonics is above 0) the all-pass redesign, then the clock moves on.
class ColourStage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine->prepare (fs);
        engine->params = testengine::oneDoubleAlone();
        engine->toneOffsets[0] = engine->toneOffsets[1] = 0.0f;
        for (int v = 0; v < Doubler::maxVoices; ++v)
            engine->panLeft[v] = engine->panRight[v] = 1.0f;
    }

    testengine::Stereo run (const std::vector<float>& y, float harmonics, int v = 0, bool redesign = true)
    {
        testengine::Stereo out;
        for (float x : y)
        {
            float busL = 0.0f, busR = 0.0f;
            engine->colourAndPlace (v, x, engine->clock, harmonics, busL, busR);
            if (redesign && harmonics > 0.0f)
                engine->advanceAllpasses (harmonics);
            ++engine->clock;
            out.left.push_back (busL);
            out.right.push_back (busR);
        }
        return out;
    }

    std::unique_ptr<Doubler> engine = std::make_unique<Doubler>();
};

// Bin powers of the first `size` samples of x (one transform, no window: the signals
// are long against every filter's memory).
std::vector<double> powerSpectrum (const std::vector<float>& x, int size)
{
    Doubler::Fft fft;
    fft.prepare (size);
    std::vector<float> re (x.begin(), x.begin() + size), im ((std::size_t) size, 0.0f);
    fft.forward (re.data(), im.data());
    std::vector<double> power ((std::size_t) size / 2);
    for (std::size_t k = 0; k < power.size(); ++k)
        power[k] = (double) re[k] * re[k] + (double) im[k] * im[k];
    return power;
}

double bandEnergyDb (const std::vector<double>& power, double lowHz, double highHz)
{
    const double binsPerHz = 2.0 * (double) power.size() / fs;
    double sum = 0.0;
    for (auto k = (std::size_t) std::ceil (lowHz * binsPerHz); k < (std::size_t) std::ceil (highHz * binsPerHz); ++k)
        sum += power[k];
    return 10.0 * std::log10 (sum + 1e-30);
}

// From a designed section: is it an all-pass, and at which centre and Q.
struct AllpassShape
{
    bool allpass;
    double centreHz;
    double q;
};

AllpassShape shapeOf (const virelune::mic::Biquad& s)
{
    const double alpha = (1.0 - s.b0) / (1.0 + s.b0);
    const double w0 = std::acos (-s.b1 * (1.0 + alpha) / 2.0);
    return { s.b0 == s.a2 && s.b1 == s.a1 && s.b2 == 1.0, w0 * fs / twoPi, std::sin (w0) / (2.0 * alpha) };
}
} // namespace

// With Harmonics at 0 nothing is added and nothing is decorrelated: with the
// microphone off and Tone 0, the double reaches both sides of the bus unchanged.
TEST_F (ColourStage, HarmonicsZeroPassesTheDoubleToBothSidesUnchanged)
{
    engine->params.breath = 0.06f;
    const auto y = testsignals::whiteNoise (9600, 0.5f);
    const auto out = run (y, 0.0f);
    EXPECT_EQ (out.left, y);
    EXPECT_EQ (out.right, y);
}

// At 1 % the two sides differ in phase only: band by band, their energies agree.
TEST_F (ColourStage, DecorrelationChangesPhaseNotMagnitude)
{
    constexpr int size = 1 << 17;
    engine->params.take = 1;
    engine->params.breath = 0.0f;
    const auto y = testsignals::whiteNoise (size, 0.5f, 21);
    const auto out = run (y, 0.01f);
    ASSERT_NE (out.left, out.right);

    const auto left = powerSpectrum (out.left, size);
    const auto right = powerSpectrum (out.right, size);
    for (double low = 100.0; low < 16000.0; low *= 1.2599210498948732)
    {
        const double high = low * 1.2599210498948732;
        EXPECT_NEAR (bandEnergyDb (left, low, high), bandEnergyDb (right, low, high), 0.1)
            << "third octave from " << low << " Hz";
    }

    // The difference lies around the sections' centres, not far below them.
    std::vector<float> difference (y.size());
    for (std::size_t i = 0; i < y.size(); ++i)
        difference[i] = out.left[i] - out.right[i];
    const auto apart = powerSpectrum (difference, size);
    EXPECT_LT (bandEnergyDb (apart, 200.0, 300.0) - bandEnergyDb (left, 200.0, 300.0), -20.0);
    EXPECT_GT (bandEnergyDb (apart, 1000.0, 3000.0) - bandEnergyDb (left, 1000.0, 3000.0), -10.0);
    EXPECT_GT (bandEnergyDb (apart, 3000.0, 9000.0) - bandEnergyDb (left, 3000.0, 9000.0), -10.0);
}

class AllpassDesign : public ::testing::TestWithParam<float> {};

// Every section is a true all-pass with Q = 0.5 + 12 (1 - h)^2, centred within the
// hashed range around 1800 Hz (A) or 5200 Hz (B) and the +-35 % sweep; the four
// sections of a double, and the two doubles, differ.
TEST_P (AllpassDesign, SectionsAreAllpassesInTheirRanges)
{
    const float h = GetParam();
    auto engine = std::make_unique<Doubler>();
    engine->prepare (fs);
    engine->params.take = 3;
    engine->reset (123456);
    engine->advanceAllpasses (h);

    const double expectedQ = 0.5 + 12.0 * (1.0 - h) * (1.0 - h);
    for (int v = 0; v < Doubler::maxVoices; ++v)
    {
        for (int s = 0; s < 4; ++s)
        {
            const auto shape = shapeOf (engine->allpass[v][s]);
            const double base = (s % 2 == 0) ? 1800.0 : 5200.0;
            EXPECT_TRUE (shape.allpass);
            EXPECT_NEAR (shape.q, expectedQ, 1e-6 * expectedQ);
            EXPECT_GE (shape.centreHz, base * 0.75 * 0.65 - 0.01);
            EXPECT_LE (shape.centreHz, base * 1.25 * 1.35 + 0.01);
        }
        EXPECT_NE (engine->allpass[v][0].b1, engine->allpass[v][2].b1) << "left and right A";
        EXPECT_NE (engine->allpass[v][1].b1, engine->allpass[v][3].b1) << "left and right B";
    }
    EXPECT_NE (engine->allpass[0][0].b1, engine->allpass[1][0].b1) << "double 1 and 2";
}

INSTANTIATE_TEST_SUITE_P (Harmonics, AllpassDesign, ::testing::Values (0.01f, 0.5f, 1.0f));

// The first counted sample after a reset redesigns, then every 32nd counted sample;
// the sections move with the song time.
TEST_F (ColourStage, AllpassesAreRedesignedEvery32CountedSamples)
{
    engine->reset (48000);
    const auto snapshot = [&] { return engine->allpass[0][0].b1; };
    const double identity = snapshot();

    std::vector<int> redesigns;
    double last = identity;
    for (int i = 0; i < 100; ++i)
    {
        engine->advanceAllpasses (0.5f);
        if (snapshot() != last)
            redesigns.push_back (i);
        last = snapshot();
        engine->clock += 1000; // a fast-moving clock makes every redesign visible
    }
    EXPECT_EQ (redesigns, (std::vector<int> { 0, 32, 64, 96 }));
}

struct ToneCase
{
    int voice;
    // Level at 8 kHz (rate 48 kHz) of y + offset * (y - low), where low is y through a
    // one-pole low-pass of coefficient 1 - exp(-2 pi 2500 / fs).
    double at8kHzDb;
};

class ToneTilt : public ColourStage, public ::testing::WithParamInterface<ToneCase> {};

// Tone 100 % on take 1: the part above the 2.5 kHz one-pole is scaled by 1 + offset.
// A one-pole never fully separates the highs, so at 8 kHz the double loses 5.2 dB
// (double 1) or 5.95 dB (double 2) rather than the bare factors 0.397 and 0.334.
TEST_P (ToneTilt, FollowsTheOnePoleSplit)
{
    const auto c = GetParam();
    engine->params.voices = 2;
    engine->params.take = 1;
    engine->params.tone = 1.0f;
    engine->toneOffsets[c.voice] = virelune::toneOffset (1, c.voice, 1.0f);

    const auto y = testsignals::whiteNoise (96000, 0.5f, 8);
    const auto out = run (y, 0.0f, c.voice).left;

    const double a = engine->toneCoef;
    const double offset = engine->toneOffsets[c.voice];
    for (double hz : { 100.0, 1000.0, 2500.0, 8000.0, 16000.0 })
    {
        const auto z = std::polar (1.0, -twoPi * hz / fs);
        const auto lowPass = a / (1.0 - (1.0 - a) * z);
        const double expected = 20.0 * std::log10 (std::abs (1.0 + offset * (1.0 - lowPass)));
        EXPECT_NEAR (testanalysis::transferDb (y, out, hz, fs), expected, 0.05) << hz << " Hz";
    }
    EXPECT_NEAR (testanalysis::transferDb (y, out, 8000.0, fs), c.at8kHzDb, 0.05);
    EXPECT_NEAR (testanalysis::transferDb (y, out, 100.0, fs), 0.0, 0.1) << "the lows stay";
}

INSTANTIATE_TEST_SUITE_P (TakeOne, ToneTilt, ::testing::Values (ToneCase { 0, -5.23 }, ToneCase { 1, -5.95 }));

// Breath noise is high-passed noise that follows the double's envelope: at most
// 2 x the breath level x Harmonics x the envelope, absent at Harmonics 0, capped at
// 0.06, and the same noise for the same song position.
TEST_F (ColourStage, BreathFollowsTheEnvelopeWithinItsCeiling)
{
    const auto y = testsignals::glottalVoice ({}, 48000);
    engine->params.breath = 0.06f;

    // The all-pass sections stay the identities they are at construction: the bus
    // then carries the breathing double itself.
    const auto breathing = [&] (float breath, int take)
    {
        engine->reset (96000);
        engine->params.breath = breath;
        engine->params.take = take;
        return run (y, 1.0f, 0, false).left;
    };

    engine->reset (96000);
    std::vector<float> added, envelope;
    for (float x : y)
    {
        float busL = 0.0f, busR = 0.0f;
        engine->colourAndPlace (0, x, engine->clock++, 1.0f, busL, busR);
        added.push_back (busL - x);
        envelope.push_back (engine->voices[0].envelope);
    }

    double addedPower = 0.0, envelopePower = 0.0;
    for (std::size_t i = 0; i < y.size(); ++i)
    {
        ASSERT_LE (std::abs (added[i]), 0.12f * envelope[i] * 1.0001f + 1e-9f) << "sample " << i;
        addedPower += (double) added[i] * added[i];
        envelopePower += (double) envelope[i] * envelope[i];
    }
    EXPECT_GT (std::sqrt (addedPower / envelopePower), 0.01) << "breath is heard";

    EXPECT_EQ (breathing (0.06f, 1), breathing (0.06f, 1)) << "the same position breathes the same";
    EXPECT_EQ (breathing (5.0f, 1), breathing (0.06f, 1)) << "breath is capped at 0.06";
    EXPECT_NE (breathing (0.06f, 2), breathing (0.06f, 1)) << "each take breathes its own noise";
}

// A masked double adds nothing, yet its microphone, tone filter and envelope keep
// running, so unmasking it gives exactly what an always-audible double gives.
TEST_F (ColourStage, MaskedDoubleKeepsItsStatesCurrent)
{
    auto audible = std::make_unique<Doubler>();
    for (auto* e : { engine.get(), audible.get() })
    {
        e->prepare (fs);
        e->params = testengine::oneDoubleAlone();
        e->params.mic1 = 1;
        e->mics[0].targetModel = 1;
        e->mics[0].reset();
        e->toneOffsets[0] = -0.5f;
        e->panLeft[0] = e->panRight[0] = 1.0f;
    }
    engine->params.voiceMask = virelune::voiceMaskDouble2;

    const auto y = testsignals::glottalVoice ({}, 9600);
    std::vector<float> masked, heard;
    for (std::size_t i = 0; i < y.size(); ++i)
    {
        if (i == 4800)
            engine->params.voiceMask = virelune::voiceMaskAll;
        for (auto* e : { engine.get(), audible.get() })
        {
            float busL = 0.0f, busR = 0.0f;
            e->colourAndPlace (0, y[i], e->clock++, 0.0f, busL, busR);
            (e == engine.get() ? masked : heard).push_back (busL);
        }
    }

    for (std::size_t i = 0; i < 4800; ++i)
        ASSERT_EQ (masked[i], 0.0f) << "sample " << i;
    EXPECT_GT (testanalysis::rms (heard, 0, 4800), 0.01);
    for (std::size_t i = 4800; i < y.size(); ++i)
        ASSERT_EQ (masked[i], heard[i]) << "sample " << i;
}

// Through the whole engine: one centred double is mono at Harmonics 0 and is
// decorrelated at 1 %.
TEST (ColourPlacement, DoubleIsMonoOnlyWithoutHarmonics)
{
    testsignals::GlottalVoice voice;
    voice.pitchHz = testsignals::vibratoPitch (180.0, 5.0, 40.0);
    const auto input = testsignals::glottalVoice (voice, 48000);

    auto p = testengine::oneDoubleAlone();
    const auto dry = testengine::render (p, fs, input);
    EXPECT_GT (testanalysis::rms (dry.left, 24000), 0.01);
    EXPECT_EQ (dry.left, dry.right);

    p.harmonics = 0.01f;
    const auto wide = testengine::render (p, fs, input);
    EXPECT_NE (wide.left, wide.right);
    EXPECT_NEAR (testanalysis::rmsDb (wide.left, 24000), testanalysis::rmsDb (wide.right, 24000), 0.2);
}

// The coloured doubles depend only on the song position and the input: not on how the
// blocks are cut, and not on whether this engine measured its microphones' make-up
// or found it already measured.
TEST (ColourPlacement, SameBitsWhateverTheBlocksAndWhoMeasured)
{
    constexpr double rate = 88200.0; // a rate no other test prepares
    testsignals::GlottalVoice voice;
    voice.sampleRate = rate;
    voice.pitchHz = testsignals::vibratoPitch (160.0, 5.0, 60.0);
    const auto input = testsignals::glottalVoice (voice, (int) rate);

    auto p = virelune::Parameters {};
    p.voices = 2;
    p.mic1 = 1;
    p.mic2 = 4;
    p.micdistance = 4.0f;
    p.micdrive = 0.8f;
    p.harmonics = 0.6f;
    p.tone = 0.9f;
    p.take = 5;
    p.breath = 0.05f;

    auto measuring = std::make_unique<Doubler>();
    const auto expected = testengine::render (*measuring, p, rate, input, {}, 512);
    for (const auto& sizes : { std::vector<int> { 1, 7, 300 }, std::vector<int> { 4096 } })
    {
        auto engine = std::make_unique<Doubler>();
        const auto out = testengine::render (*engine, p, rate, input, {}, 0, 0, sizes);
        ASSERT_EQ (out.left, expected.left);
        ASSERT_EQ (out.right, expected.right);
    }
}
