// The voice measures on signals whose answer is known: the pitch track's periods,
// purity against a known noise level, jitter, shimmer and vibrato against the same
// formulas on the true pitch marks or pitch curve, dynamics and sibilants.
#include "learn/analysis/Analysis.h"
#include "learn/analysis/Measures.h"
#include "learn/analysis/PurityReference.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace learn = virelune::learn;

namespace
{
constexpr double rate = 48000.0;
constexpr int second = 48000;
constexpr double twoPi = 6.283185307179586;

// A voice made one cycle at a time: each glottal closure rings a 700 Hz formant for
// 4 ms (a Hann-shaped burst) with a period and a height of its own, so its pitch
// marks (the peak of each burst) and their amplitudes are known.
struct Cycles
{
    std::vector<float> signal;
    std::vector<double> marks;
    std::vector<double> amplitudes;
};

Cycles cycles (double hz, double periodSpread, double levelSpreadDb, int length, std::uint64_t seed)
{
    const auto periodNoise = testsignals::whiteNoise (length / 20, 1.0f, seed);
    const auto levelNoise = testsignals::whiteNoise (length / 20, 1.0f, seed + 1);

    const double width = 0.004 * rate;
    const auto burst = [width] (double t)
    {
        return 0.5 * (1.0 - std::cos (twoPi * t / width)) * std::cos (twoPi * 700.0 * (t - width / 2.0) / rate);
    };
    // The burst is symmetric about its middle, where its carrier peaks too.
    const double peakAt = width / 2.0;

    Cycles out;
    out.signal.assign ((std::size_t) length, 0.0f);
    double start = 0.0;
    for (std::size_t i = 0; start + width < length; ++i)
    {
        const double amplitude = 0.3 * std::pow (10.0, levelSpreadDb * levelNoise[i] / 20.0);
        for (auto t = (std::size_t) std::ceil (start); (double) t < start + width; ++t)
            out.signal[t] += (float) (amplitude * burst ((double) t - start));
        out.marks.push_back (start + peakAt);
        out.amplitudes.push_back (amplitude);
        start += rate / hz * (1.0 + periodSpread * periodNoise[i]);
    }
    return out;
}

learn::Track trackOf (const std::vector<float>& x)
{
    return learn::pitchTrack (x.data(), (unsigned long) x.size(), rate, nullptr);
}

// The period at every frame of a 200 Hz tone is 240 samples, but where the search
// windows do not fit: the first two frames and the last few.
TEST (PitchTrack, SteadyToneGivesItsPeriodWhereTheWindowFits)
{
    const auto tone = testsignals::sine (200.0, rate, 2 * second, 0.5f);
    const auto track = trackOf (tone);
    ASSERT_EQ (track.hop, 480);
    ASSERT_EQ (track.frames(), 200u);

    // Frame j is searched around decimated sample 120 j + 60; its lags reach 429 past
    // the window's start, 256 before that centre.
    const auto fits = [] (std::size_t j) { return 120 * j + 60 >= 256 && 120 * j + 60 + 171 + 258 <= 24000; };
    for (std::size_t j = 0; j < track.frames(); ++j)
    {
        if (fits (j))
            EXPECT_NEAR (track.period[j], 240.0, 0.01) << "frame " << j;
        else
            EXPECT_EQ (track.period[j], 0.0f) << "frame " << j;
        EXPECT_NEAR (track.level[j], 20.0 * std::log10 (0.5 / std::sqrt (2.0)), 0.05) << "frame " << j;
    }
    EXPECT_EQ (track.period[1], 0.0f);
    EXPECT_GT (track.period[2], 0.0f);
}

TEST (PitchTrack, SilenceAndNoiseAreUnvoiced)
{
    for (const auto& x : { std::vector<float> (second, 0.0f), testsignals::whiteNoise (second, 0.3f) })
    {
        const auto track = trackOf (x);
        EXPECT_EQ (learn::voicedSeconds (track, rate), 0.0);
    }
}

// A harmonic tone whose period is a whole number of decimated samples repeats exactly:
// its purity is the ceiling of 40 dB. Decimation averages four samples, which takes
// 6 dB off white noise and nothing off the tone, so a tone 10 or 20 dB above white
// noise reads about 16 or 26 dB.
TEST (Harmonicity, FollowsTheNoiseLevel)
{
    std::vector<float> tone ((std::size_t) (3 * second));
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = (float) (0.2 * std::sin (twoPi * 200.0 * (double) i / rate) + 0.1 * std::sin (twoPi * 400.0 * (double) i / rate)
                           + 0.05 * std::sin (twoPi * 600.0 * (double) i / rate));
    const double toneRms = std::sqrt ((0.04 + 0.01 + 0.0025) / 2.0);

    struct Row
    {
        double snrDb;
        double hnr;
        double tolerance;
    };
    for (const auto row : { Row { 1000.0, 40.0, 0.01 }, Row { 20.0, 26.0, 1.0 }, Row { 10.0, 16.0, 1.0 } })
    {
        // Uniform noise in [-a, a) has an RMS of a / sqrt 3.
        const double noiseRms = toneRms / std::pow (10.0, row.snrDb / 20.0);
        const auto noise = testsignals::whiteNoise ((int) tone.size(), (float) (noiseRms * std::sqrt (3.0)), 11);
        auto x = tone;
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] += noise[i];
        EXPECT_NEAR (learn::harmonicity (x, (unsigned long) x.size(), rate, nullptr), row.hnr, row.tolerance)
            << "SNR " << row.snrDb << " dB";
    }

    EXPECT_EQ (learn::harmonicity (tone, 4096, rate, nullptr), 0.0) << "too short";
    EXPECT_EQ (learn::harmonicity (testsignals::whiteNoise (second), second, rate, nullptr), 0.0) << "no period";
}

// A voice cut hard between phrases but not to zero: 50 ms bursts of a 200 Hz tone with
// noise, the gaps between them the same signal 160-180 dB down. A frame that ends a
// burst compares it with a lagged window some 150 dB quieter than itself; taken from
// running sums over the frame, that window's energy is lost to rounding, the
// correlation exceeds 1 and the frame counts as 40 dB. The purity must be what the
// plain evaluation gives, with gaps of exact zeros and at an ordinary -60 dB as well.
TEST (Harmonicity, MatchesTheFormulaAcrossNearlySilentGaps)
{
    struct Row
    {
        double sampleRate;
        double gapGain; // of the gaps against the bursts: 1e-9 is -180 dB
        double burstMs, gapMs;
    };
    const Row rows[] = { { 48000.0, 1e-9, 50.0, 50.0 }, { 48000.0, 1e-8, 50.0, 30.0 }, { 44100.0, 1e-9, 50.0, 50.0 },
                         { 96000.0, 3e-9, 50.0, 70.0 }, { 48000.0, 0.0, 50.0, 50.0 }, { 48000.0, 1e-3, 50.0, 50.0 } };
    for (const auto& row : rows)
    {
        const int length = (int) (3.0 * row.sampleRate);
        const auto noise = testsignals::whiteNoise (length, 0.12f, 21);
        const double cycle = (row.burstMs + row.gapMs) / 1000.0 * row.sampleRate;
        const double burst = row.burstMs / 1000.0 * row.sampleRate;
        std::vector<float> x ((std::size_t) length);
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            const double voice = 0.3 * std::sin (twoPi * 200.0 * (double) i / row.sampleRate) + noise[i];
            x[i] = (float) (std::fmod ((double) i, cycle) < burst ? voice : row.gapGain * voice);
        }

        const double expected = testpurity::harmonicityByDefinition (x, row.sampleRate);
        ASSERT_GT (expected, 5.0) << "the bursts are periodic enough to count";
        const double measured = learn::harmonicity (x, (unsigned long) x.size(), row.sampleRate, nullptr);
        EXPECT_NEAR (measured, expected, 1e-6) << row.sampleRate << " Hz, gap gain " << row.gapGain;
    }
}

TEST (Perturbation, JitterAndShimmerMatchTheTrueMarks)
{
    const auto voice = cycles (150.0, 0.01, 0.5, 4 * second, 5);
    learn::PerturbationSums truth;
    truth.addRun (voice.marks, voice.amplitudes);
    const auto expected = truth.result();
    ASSERT_GT (expected.jitter, 0.2);
    ASSERT_GT (expected.shimmer, 0.1);

    const auto track = trackOf (voice.signal);
    const auto measured = learn::perturbation (voice.signal.data(), voice.signal.size(), rate, track, nullptr);
    EXPECT_NEAR (measured.jitter, expected.jitter, 0.1 * expected.jitter);
    EXPECT_NEAR (measured.shimmer, expected.shimmer, 0.1 * expected.shimmer);
}

TEST (Perturbation, SteadyVoiceHasAlmostNoJitter)
{
    testsignals::GlottalVoice steady;
    steady.pitchHz = testsignals::steadyPitch (196.0);
    const auto voice = testsignals::glottalVoice (steady, 4 * second);
    const auto measured = learn::perturbation (voice.data(), voice.size(), rate, trackOf (voice), nullptr);
    EXPECT_LT (measured.jitter, 0.02);
    EXPECT_GT (measured.jitter, 0.0) << "the marks were counted";
}

// The 31-frame mean follows part of a 5.5 Hz swing, so a 40-cent vibrato reads about
// 46 cents on its true curve; the tracked one must read the same.
TEST (Vibrato, MatchesTheTruePitchCurve)
{
    testsignals::GlottalVoice singer;
    singer.pitchHz = testsignals::vibratoPitch (220.0, 5.5, 40.0);
    const auto voice = testsignals::glottalVoice (singer, 6 * second);
    const auto track = trackOf (voice);

    learn::Track truth = track;
    for (std::size_t j = 0; j < truth.frames(); ++j)
        if (truth.voiced (j))
            truth.period[j] = (float) (rate / singer.pitchHz (((double) j * 480.0 + 240.0) / rate));

    const double expected = learn::vibratoDepth (truth, rate);
    ASSERT_NEAR (expected, 46.0, 3.0);
    EXPECT_NEAR (learn::vibratoDepth (track, rate), expected, 0.1 * expected);

    const auto range = learn::pitchRange (track, rate);
    EXPECT_NEAR (range.low, 220.0 * std::pow (2.0, -40.0 / 1200.0), 1.0);
    EXPECT_NEAR (range.high, 220.0 * std::pow (2.0, 40.0 / 1200.0), 1.0);
}

// A voice that steps between 0 and -12 dB each second spreads 6 dB around its mean.
TEST (Dynamics, AlternatingLevelsSpreadHalfTheStep)
{
    testsignals::GlottalVoice singer;
    singer.pitchHz = testsignals::steadyPitch (180.0);
    auto voice = testsignals::glottalVoice (singer, 10 * second);
    for (std::size_t i = 0; i < voice.size(); ++i)
        if ((i / second) % 2 == 1)
            voice[i] *= 0.25f;

    EXPECT_NEAR (learn::dynamicsSpread (trackOf (voice)), 6.0, 0.5);
}

// Ten 100 ms bursts of 4-10 kHz noise over a quiet voice: one second of sibilants,
// standing well above the voice's own band level.
TEST (Sibilants, BurstsOfHighNoiseCount)
{
    testsignals::GlottalVoice singer;
    singer.pitchHz = testsignals::steadyPitch (160.0);
    singer.level = 0.02f;
    auto voice = testsignals::glottalVoice (singer, 11 * second);

    const auto noise = testsignals::whiteNoise (11 * second, 0.5f, 3);
    auto highPass = learn::butterworth (3, 4000.0, rate);
    auto lowPass = learn::butterworth (4, 10000.0, rate);
    for (std::size_t i = 0; i < voice.size(); ++i)
    {
        const auto band = (float) lowPass.process (highPass.process (noise[i]));
        const auto inSecond = i % second;
        if (i / second < 10 && inSecond >= 24000 && inSecond < 28800)
            voice[i] += band;
    }

    const auto track = trackOf (voice);
    const auto measure = learn::sibilantExcess (voice.data(), voice.size(), rate, track, nullptr);
    EXPECT_NEAR (measure.seconds, 1.0, 0.05);
    EXPECT_GT (measure.excess, 20.0);
}

// Frames count as sibilants only when unvoiced, above a tenth of the loudest band
// level and above -60 dB overall.
TEST (Sibilants, ClassifiesFramesByVoicingBandAndLevel)
{
    learn::Track track;
    track.hop = 480;
    track.period = { 240, 240, 240, 0, 0, 0, 0 };
    track.level = { -20, -20, -20, -30, -70, -30, -30 };
    const std::vector<float> bands = { 0.01f, 0.02f, 0.03f, 0.5f, 0.5f, 0.04f, 1.0f };

    const auto stats = learn::sibilants (bands, track, rate);
    EXPECT_FLOAT_EQ ((float) stats.voiced, 0.02f);
    EXPECT_FLOAT_EQ ((float) stats.peak, 1.0f);
    EXPECT_DOUBLE_EQ (stats.seconds, 2 * 480 / rate) << "frames 3 and 6";

    track.level[3] = track.level[6] = -61.0f;
    EXPECT_EQ (learn::sibilants (bands, track, rate).seconds, 0.0);

    track.period.assign (7, 0.0f);
    const auto unvoiced = learn::sibilants (bands, track, rate);
    EXPECT_EQ (unvoiced.voiced, 0.0);
    EXPECT_EQ (unvoiced.seconds, 0.0);
}

} // namespace
