// The doubles: pitch-synchronous overlap-add of the voice with the drift of the take,
// checked on what comes out of the engine.
#include "support/Analysis.h"
#include "support/CountingAllocator.h"
#include "support/EngineRun.h"
#include "support/PitchMeter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

using virelune::Doubler;

namespace
{
constexpr double rate = 48000.0;
constexpr int latency = 7272;   // base delay 7200 + limiter look-ahead 72
constexpr int lookahead = 72;
constexpr int baseDelay = 7200;

// The drift that the grain laid at output time g follows: the song time the lead
// plays there.
virelune::Variation driftAtOutput (const virelune::Parameters& p, int voice, double outputIndex)
{
    return Doubler::variationAt (p, p.take, voice, outputIndex - lookahead - baseDelay, rate);
}

// Feeds a prepared engine the mono input in blocks from song position `start`, as an
// owner does, into `out` (sized by the caller): before(block) hands the engine the
// block's settings, after(block) looks at it once the block is done. Nothing here
// allocates, so a test can count the engine's allocations around it.
template <typename Before, typename After>
void runBlocks (Doubler& engine, const std::vector<float>& input, int blockSize, long long start,
                testengine::Stereo& out, Before&& before, After&& after)
{
    for (std::size_t offset = 0, block = 0; offset < input.size(); offset += (std::size_t) blockSize, ++block)
    {
        const int length = (int) std::min<std::size_t> ((std::size_t) blockSize, input.size() - offset);
        const float* ins[1] { input.data() + offset };
        float* outs[2] { out.left.data() + offset, out.right.data() + offset };
        before ((int) block);
        engine.process (ins, 1, outs, 2, length, start + (long long) offset);
        after ((int) block);
    }
}

testengine::Stereo silenceLike (const std::vector<float>& input)
{
    return { std::vector<float> (input.size()), std::vector<float> (input.size()) };
}

struct RateCase
{
    double rate;
    int latency;
};

class NoiseDouble : public ::testing::TestWithParam<RateCase> {};

// Noise is never voiced, so with no drift the unvoiced grains (Hann windows at half
// their width, summing to one) give back the input, delayed by the latency.
TEST_P (NoiseDouble, IsTheInputDelayed)
{
    const auto c = GetParam();
    const auto input = testsignals::whiteNoise ((int) (c.rate * 1.2), 0.5f);
    const auto out = testengine::render (testengine::oneDoubleAlone(), c.rate, input);
    EXPECT_LT (testanalysis::residual (input, out.left, c.latency, (int) (c.rate * 0.5)), 1e-5);
    EXPECT_LT (testanalysis::residual (input, out.right, c.latency, (int) (c.rate * 0.5)), 1e-5);
}

INSTANTIATE_TEST_SUITE_P (Rates, NoiseDouble, ::testing::Values (RateCase { 48000, 7272 }, RateCase { 44100, 6681 },
                                                                   RateCase { 96000, 14544 }));

// S lowers the unvoiced grains by its dB once the 7.5 ms glide has settled, and the
// voiced grains that follow glide back to full level.
TEST (Sibilance, LowersUnvoicedGrainsOnly)
{
    auto input = testsignals::whiteNoise (48000, 0.5f);
    testsignals::GlottalVoice voice;
    voice.pitchHz = testsignals::steadyPitch (180.0);
    const auto sung = testsignals::glottalVoice (voice, 48000);
    input.insert (input.end(), sung.begin(), sung.end());

    const auto plain = testengine::render (testengine::oneDoubleAlone(), rate, input);
    auto lowered = testengine::oneDoubleAlone();
    lowered.sib = 6.0f;
    const auto out = testengine::render (lowered, rate, input);

    const int noiseFrom = 24000, noiseTo = 48000 + latency - 2400;
    EXPECT_NEAR (testanalysis::rmsDb (out.left, noiseFrom, noiseTo) - testanalysis::rmsDb (plain.left, noiseFrom, noiseTo),
                 -6.0, 0.01);
    const float gain = std::pow (10.0f, -6.0f / 20.0f);
    for (int i = noiseFrom; i < noiseTo; ++i)
        ASSERT_NEAR (out.left[(std::size_t) i], gain * plain.left[(std::size_t) i], 1e-5f) << i;

    const int sungFrom = 48000 + latency + 4800;
    EXPECT_NEAR (testanalysis::rmsDb (out.left, sungFrom) - testanalysis::rmsDb (plain.left, sungFrom), 0.0, 0.01);
}

// Timing moves the source the double reads. On noise every grain is a 10 ms piece of
// the input at the latency minus its own drift's timing; a window centred on a grain
// is dominated by it, so the cross-correlation finds that grain's delay to the sample.
TEST (DoubleTiming, FollowsTheDrift)
{
    auto p = testengine::oneDoubleAlone();
    p.timing = 18.0f;
    const auto input = testsignals::whiteNoise (48000 * 4, 0.5f);
    auto engine = std::make_unique<Doubler>();
    const auto out = testengine::render (*engine, p, rate, input, {}, 512);

    // Unvoiced grains are 5 ms apart from the first one, a grain lead after the start.
    const double firstGrain = engine->grainLead;
    constexpr int halfWindow = 240;
    double largestShift = 0.0;
    for (int k = 100; firstGrain + 240.0 * k + lookahead + halfWindow < (double) out.left.size(); k += 20)
    {
        const double grain = firstGrain + 240.0 * k;
        const double timing = Doubler::variationAt (p, p.take, 0, grain - baseDelay, rate).timing;
        largestShift = std::max (largestShift, std::abs (timing));
        const int centre = (int) std::lround (grain) + lookahead;
        const int lag = testanalysis::bestLagIn (input, out.left, latency - 1200, latency + 1200,
                                                 centre - halfWindow, centre + halfWindow);
        EXPECT_NEAR (lag, latency - timing, 1.0) << "grain " << k;
    }
    EXPECT_GT (largestShift, 400.0) << "the drift reaches a good part of its 864-sample depth";
}

// Pitch 100 on a steady sine: the double's pitch, measured independently, follows the
// drift's pitch curve.
TEST (DoublePitch, FollowsTheDriftCurve)
{
    auto p = testengine::oneDoubleAlone();
    p.pitch = 100.0f;
    const auto input = testsignals::sine (220.0, rate, 48000 * 4, 0.5f);
    const auto out = testengine::render (p, rate, input);

    testpitch::PitchMeter meter;
    meter.window = 1024;
    meter.minHz = 120.0;
    meter.maxHz = 500.0;

    double largest = 0.0;
    for (int from = 24000; from + 2000 < (int) out.left.size(); from += 480)
    {
        const double hz = testpitch::pitchAt (out.left, from, meter);
        ASSERT_GT (hz, 0.0) << "window at " << from;
        const double expected = driftAtOutput (p, 0, from + 0.5 * (meter.window + 218.0)).pitch;
        largest = std::max (largest, std::abs (expected));
        EXPECT_NEAR (testpitch::centsBetween (220.0, hz), expected, 3.0) << "window at " << from;
    }
    EXPECT_GT (largest, 60.0);
}

// Formant 100 % on a low glottal voice: each harmonic of the double samples the
// voice's spectral envelope stretched by the drifted formant ratio, found as the
// stretch that best maps the lead's harmonic levels onto the double's; the pitch stays.
TEST (DoubleFormant, ShiftsTheEnvelopeKeepsThePitch)
{
    constexpr double f0 = 100.0;
    testsignals::GlottalVoice voice;
    voice.pitchHz = testsignals::steadyPitch (f0);
    voice.bandwidth = 200.0;
    const auto input = testsignals::glottalVoice (voice, 48000 * 5);
    auto p = testengine::oneDoubleAlone();
    p.formant = 1.0f;
    const auto out = testengine::render (p, rate, input);

    constexpr int length = 9600;
    const auto harmonicLevels = [&] (const std::vector<float>& x, int from)
    {
        std::vector<double> db;
        for (int k = 1; k * f0 < 4000.0; ++k)
            db.push_back (testanalysis::toneLevelDb (x, k * f0, rate, from, length));
        return db;
    };

    testpitch::PitchMeter meter;
    double lowest = 1.0, highest = 0.0;
    for (int from = 24000; from + length < (int) input.size(); from += 24000)
    {
        double expected = 0.0;
        for (int i = 0; i < length; i += 48)
            expected += std::exp2 (driftAtOutput (p, 0, from + i).formant / 12.0) / (length / 48);

        const auto lead = harmonicLevels (input, from - latency);
        const auto doubled = harmonicLevels (out.left, from);
        double best = 1.0, bestSpread = 1e300;
        for (double ratio = 0.7; ratio < 1.3; ratio += 0.0005)
        {
            // The lead's envelope at harmonic frequency / ratio, interpolated between
            // its harmonics; the level offset between the two is free.
            std::vector<double> differences;
            for (std::size_t k = 1; k < doubled.size(); ++k)
            {
                const double at = (double) (k + 1) / ratio - 1.0;
                if (at < 0.5 || at > (double) lead.size() - 1.5)
                    continue;
                const auto i = (std::size_t) at;
                const double u = at - (double) i;
                differences.push_back (doubled[k] - (lead[i] * (1.0 - u) + lead[i + 1] * u));
            }
            double mean = 0.0, spread = 0.0;
            for (double d : differences)
                mean += d / (double) differences.size();
            for (double d : differences)
                spread += (d - mean) * (d - mean);
            if (spread < bestSpread)
            {
                bestSpread = spread;
                best = ratio;
            }
        }
        EXPECT_NEAR (12.0 * std::log2 (best), 12.0 * std::log2 (expected), 0.25) << "semitones, window at " << from;
        lowest = std::min (lowest, expected);
        highest = std::max (highest, expected);

        const double leadHz = testpitch::pitchAt (input, from - latency, meter);
        const double doubleHz = testpitch::pitchAt (out.left, from, meter);
        ASSERT_GT (leadHz, 0.0);
        ASSERT_GT (doubleHz, 0.0);
        EXPECT_NEAR (testpitch::centsBetween (leadHz, doubleHz), 0.0, 1.0) << "window at " << from;
    }
    EXPECT_LT (lowest, 0.9) << "the take shifts the formants down by more than 1.8 semitones";
    EXPECT_GT (highest - lowest, 0.05) << "and the shift drifts";
}

// One double with every variation at zero, fed a steady 150 Hz glottal voice: the grains
// must give back the lead unchanged in level (0.3 dB) and pitch (half a cent), and the
// pitch marks must keep the double's pulses on the lead's, to about half a period.
TEST (DoubleAtRest, IsTheVoiceAtItsOwnPitch)
{
    testsignals::GlottalVoice voice;
    voice.pitchHz = testsignals::steadyPitch (150.0);
    const auto input = testsignals::glottalVoice (voice, 48000 * 2);
    const auto out = testengine::render (testengine::oneDoubleAlone(), rate, input);

    const int from = 24000;
    EXPECT_NEAR (testanalysis::rmsDb (out.left, from),
                 testanalysis::rmsDb (input, from - latency, (int) input.size() - latency), 0.3);
    // Half a period, plus the reach of the mark search (an eighth of a period) by
    // which the marks may settle off the source time.
    const int lag = testanalysis::bestLagIn (input, out.left, latency - 320, latency + 320, from, (int) out.left.size());
    EXPECT_LE (std::abs (lag - latency), 160 + 40);

    testpitch::PitchMeter meter;
    for (int at = from; at + 3000 < (int) out.left.size(); at += 4800)
        EXPECT_NEAR (testpitch::centsBetween (150.0, testpitch::pitchAt (out.left, at, meter)), 0.0, 0.5) << at;
}

// What the onsets of the engine's own analysis make of the pitch with Scoop: the
// reference formula, kept here in the test's own words.
float expectedScoop (const virelune::Parameters& p, int voice, const std::vector<double>& onsets, double sourceTime)
{
    for (auto it = onsets.rbegin(); it != onsets.rend(); ++it)
    {
        if (*it > sourceTime)
            continue;
        const double since = sourceTime - *it;
        if (since > 0.5 * rate)
            return 0.0f;
        const auto h = virelune::voiceHash (p.take, voice) ^ (std::uint64_t) std::llround (*it / 64.0);
        const float depth = p.scoop * (12.0f + 30.0f * virelune::hashUnit (h ^ virelune::hashTag (0x0b)))
                            * (virelune::hashUnit (h ^ virelune::hashTag (0x0c)) < 0.7f ? -1.0f : 0.6f);
        const double decay = (0.04 + 0.09 * virelune::hashUnit (h ^ virelune::hashTag (0x0d))) * rate;
        return depth * (float) std::exp (-since / decay);
    }
    return 0.0f;
}

// Renders in 512-sample blocks and keeps every onset the analysis finds on the way.
struct Rendered
{
    testengine::Stereo out;
    std::vector<double> onsets;
};

Rendered renderKeepingOnsets (const virelune::Parameters& p, const std::vector<float>& input)
{
    auto engine = std::make_unique<Doubler>();
    engine->prepare (rate);
    Rendered r { silenceLike (input), {} };
    runBlocks (*engine, input, 512, 0, r.out, [&] (int) { engine->setParameters (p); },
               [&] (int)
               {
                   for (auto seen = (int) r.onsets.size(); seen < engine->onsetCount; ++seen)
                       r.onsets.push_back (engine->onsets[seen % Doubler::maxOnsets]);
               });
    return r;
}

// Scoop 100 %: each note glides in from 12 to 42 cents flat or 7.2 to 25.2 cents sharp,
// the same offset decaying over 40 to 130 ms, and nothing is left 0.5 s after the onset.
TEST (DoubleScoop, GlidesIntoEachNote)
{
    testsignals::GlottalVoice voice;
    voice.pitchHz = testsignals::notes ({ 0.0, 200.0, 0.0, 180.0, 0.0, 240.0, 0.0, 160.0, 0.0, 220.0 }, 0.7);
    const auto input = testsignals::glottalVoice (voice, (int) (rate * 7.3));
    auto p = testengine::oneDoubleAlone();
    p.scoop = 1.0f;
    const auto r = renderKeepingOnsets (p, input);

    // The resonators ringing out at the end of a note may add onsets of their own;
    // the ones that matter are those of the note starts.
    std::vector<double> noteOnsets;
    for (double onset : r.onsets)
        if (std::fmod (onset / rate - 0.7, 1.4) < 0.05)
            noteOnsets.push_back (onset);
    ASSERT_EQ (noteOnsets.size(), 5u) << "one onset per note";

    testpitch::PitchMeter meter;
    meter.window = 512;
    int flat = 0;
    for (double onset : noteOnsets)
    {
        const double startOffset = expectedScoop (p, 0, r.onsets, onset);
        EXPECT_TRUE ((startOffset <= -12.0f && startOffset >= -42.0f) || (startOffset >= 7.2f && startOffset <= 25.2f))
            << startOffset;
        flat += startOffset < 0.0f ? 1 : 0;

        for (double seconds : { 0.04, 0.08, 0.15, 0.3, 0.55 })
        {
            const double source = onset + seconds * rate;
            const double noteHz = voice.pitchHz (source / rate);
            const int centre = (int) source + latency;
            const double hz = testpitch::pitchAt (r.out.left, centre - 256 - (int) (0.5 * rate / noteHz), meter);
            ASSERT_GT (hz, 0.0) << "onset " << onset << " + " << seconds << " s";
            const float expected = expectedScoop (p, 0, r.onsets, source);
            EXPECT_NEAR (testpitch::centsBetween (noteHz, hz), expected, 1.5) << "onset " << onset << " + " << seconds << " s";
            if (seconds > 0.5)
            {
                EXPECT_EQ (expected, 0.0f);
            }
        }
    }
    EXPECT_GT (flat, 0);
}

// The real speech with the settings a user starts from (only the lead taken away and
// the double placed alone at 0 dB so it can be measured): always finite, no click,
// and its pitch is the lead's plus the drift.
TEST (DoubleOnSpeech, FollowsTheLeadWithoutClicks)
{
    const auto speech = testsignals::realSpeech();
    if (speech.size() < (std::size_t) rate * 4)
        GTEST_SKIP() << "the speech recordings of alsa-utils are not installed";

    virelune::Parameters p;
    p.lead = false;
    p.stereo = virelune::StereoMode::Mono;
    p.doubles = 0.0f;
    const auto r = renderKeepingOnsets (p, speech);
    const auto& out = r.out.left;
    ASSERT_TRUE (testanalysis::allFinite (r.out.left));
    ASSERT_TRUE (testanalysis::allFinite (r.out.right));

    // Clicks: the double's steps against the largest input step within 25 ms of the
    // source it plays (18 ms of timing drift at most). The double may be louder by the
    // level drift and shimmer (1.1 x 1.5 dB + 0.5 x 0.25 dB = 1.78 dB, x 1.23) and read
    // faster by the formant drift (0.6 semitone, x 1.035); 1.5 leaves room for the
    // overlap of grains and for the decorrelation's phase turns. A misplaced grain or
    // a gap in the overlap-add steps by the signal's whole amplitude.
    constexpr int blockLength = 240;
    std::vector<float> blockMax (speech.size() / blockLength + 1, 0.0f);
    for (std::size_t i = 1; i < speech.size(); ++i)
        blockMax[i / blockLength] = std::max (blockMax[i / blockLength], std::abs (speech[i] - speech[i - 1]));
    for (int n = 24000; n < (int) out.size(); ++n)
    {
        const int source = (n - latency) / blockLength;
        float nearby = 0.0f;
        for (int b = std::max (0, source - 5); b <= std::min ((int) blockMax.size() - 1, source + 5); ++b)
            nearby = std::max (nearby, blockMax[(std::size_t) b]);
        ASSERT_LE (std::abs (out[(std::size_t) n] - out[(std::size_t) n - 1]), 1.5f * nearby + 1e-4f) << "sample " << n;
    }

    // Pitch: both measured by the independent meter, with the lead's window on the
    // source time the double plays.
    testpitch::PitchMeter meter;
    meter.minHz = 70.0;
    meter.maxHz = 600.0;
    const int half = meter.window / 2;
    std::vector<double> errors;
    for (int n = 24000; n + 4000 < (int) out.size(); n += 240)
    {
        const double grainTime = n - lookahead;
        const double leadTime = grainTime - baseDelay;
        const auto drift = Doubler::variationAt (p, p.take, 0, leadTime, rate);
        const double source = leadTime + drift.timing;
        const double leadHz = testpitch::pitchAt (speech, (int) std::lround (source) - half, meter);
        if (leadHz <= 0.0)
            continue;
        const double doubleHz = testpitch::pitchAt (out, n - half, meter);
        if (doubleHz <= 0.0)
            continue;
        const double cents = drift.pitch + expectedScoop (p, 0, r.onsets, source);
        errors.push_back (std::abs (testpitch::centsBetween (leadHz, doubleHz) - cents));
    }
    ASSERT_GT (errors.size(), 500u) << "frames where both are voiced";
    std::nth_element (errors.begin(), errors.begin() + (std::ptrdiff_t) errors.size() / 2, errors.end());
    EXPECT_LE (errors[errors.size() / 2], 5.0) << "median cents";
}

virelune::Parameters extremes()
{
    virelune::Parameters p;
    p.voices = 2;
    p.harmonics = 1.0f;
    p.scoop = 1.0f;
    p.pitch = 100.0f;
    p.timing = 80.0f;
    p.formant = 1.0f;
    p.dynamics = 6.0f;
    p.looseness = 1.0f;
    p.sib = 12.0f;
    return p;
}

// A voice with notes, rests and breath noise: every path of the grains.
std::vector<float> mixedVoice (double sampleRate, double seconds)
{
    testsignals::GlottalVoice voice;
    voice.sampleRate = sampleRate;
    voice.pitchHz = testsignals::notes ({ 150.0, 0.0, 230.0, 300.0, 0.0, 95.0 }, 0.4);
    voice.jitter = 0.01;
    auto out = testsignals::glottalVoice (voice, (int) (sampleRate * seconds));
    const auto noise = testsignals::whiteNoise ((int) out.size(), 0.05f, 5);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] += noise[i];
    return out;
}

class DoubleDeterminism : public ::testing::TestWithParam<double> {};

// The doubles depend only on the song position, the input and the settings: any block
// sizes give the same bits; another take gives another double.
TEST_P (DoubleDeterminism, SameBitsForAnyBlocksOtherBitsForAnotherTake)
{
    const double sampleRate = GetParam();
    const auto input = mixedVoice (sampleRate, 2.4);
    const auto p = extremes();

    auto reference = std::make_unique<Doubler>();
    const auto expected = testengine::render (*reference, p, sampleRate, input, {}, 512, 1000);

    std::mt19937 random (11);
    std::vector<int> randomSizes;
    for (int i = 0; i < 300; ++i)
        randomSizes.push_back (1 + (int) (random() % 3000));

    for (const auto& sizes : { std::vector<int> { 512 }, std::vector<int> { 64 }, std::vector<int> { 4096 }, randomSizes })
    {
        auto engine = std::make_unique<Doubler>();
        const auto out = testengine::render (*engine, p, sampleRate, input, {}, 0, 1000, sizes);
        ASSERT_EQ (out.left, expected.left) << sizes.size() << " sizes from " << sizes[0];
        ASSERT_EQ (out.right, expected.right);
    }

    auto otherTake = p;
    otherTake.take = 2;
    auto engine = std::make_unique<Doubler>();
    const auto other = testengine::render (*engine, otherTake, sampleRate, input, {}, 512, 1000);
    int differing = 0;
    for (std::size_t i = 0; i < other.left.size(); ++i)
        differing += other.left[i] != expected.left[i] ? 1 : 0;
    EXPECT_GT (differing, (int) other.left.size() / 2);
}

INSTANTIATE_TEST_SUITE_P (Rates, DoubleDeterminism, ::testing::Values (48000.0, 96000.0));

struct RingCase
{
    double rate;
    int take;
    double songSeconds; // where the render starts
};

void PrintTo (const RingCase& c, std::ostream* os)
{
    *os << c.rate << " Hz, take " << c.take << ", from " << c.songSeconds << " s";
}

class DoubleRing : public ::testing::TestWithParam<RingCase> {};

// Grains land only ahead of the read-out, even with the widest grains (formant drawn
// down, a 65 Hz voice at the longest period tracked) and the largest jitter (Harmonics
// 100 %, pitch drawn down): after every block, every slot of the double's ring behind
// the clock is empty. A grain edge written behind the read point would stay there and
// play one ring cycle later.
TEST_P (DoubleRing, GrainsOnlyLandAhead)
{
    const auto c = GetParam();
    testsignals::GlottalVoice voice;
    voice.sampleRate = c.rate;
    voice.pitchHz = testsignals::steadyPitch (65.0);
    const auto input = testsignals::glottalVoice (voice, (int) (c.rate * 3.0));
    auto p = extremes();
    p.take = c.take;

    auto engine = std::make_unique<Doubler>();
    engine->prepare (c.rate);
    engine->setParameters (p);
    const auto ringSize = (std::int64_t) engine->voices[0].output.size();
    auto out = silenceLike (input);
    runBlocks (*engine, input, 64, (long long) std::llround (c.songSeconds * c.rate), out, [] (int) {},
               [&] (int)
               {
                   for (const auto& v : engine->voices)
                       for (std::int64_t t = engine->clock - ringSize / 2; t < engine->clock; ++t)
                           ASSERT_EQ (v.weight[(std::size_t) (t & v.ringMask)], 0.0f)
                               << "slot of time " << t << " at clock " << engine->clock;
               });
}

// Within takes 1 to 12 the formant is drawn down to -3.92 semitones at most (take 5),
// which leaves the widest grain just enough room for the jitter. Take 3189 (outside
// the parameter's range, but the engine takes any number) draws it to -3.99 semitones
// 185 s into the song; at 192 kHz a grain lead without room for the jitter lets four
// grain edges of this render fall up to 4 samples behind the read point.
INSTANTIATE_TEST_SUITE_P (Rates, DoubleRing, ::testing::Values (RingCase { 48000.0, 5, 0.0 },
                                                                  RingCase { 192000.0, 5, 0.0 },
                                                                  RingCase { 96000.0, 3189, 184.0 },
                                                                  RingCase { 192000.0, 3189, 184.0 }));

// An engine with the harshest settings over a voice with notes, rests and noise.
class ExtremeDoubles : public ::testing::Test
{
protected:
    void SetUp() override { engine->prepare (rate); }

    std::vector<float> input = mixedVoice (rate, 2.4);
    std::unique_ptr<Doubler> engine = std::make_unique<Doubler>();
    virelune::Parameters p = extremes();
    testengine::Stereo out = silenceLike (input);
};

// Switching a double off clears its ring as the clock passes and keeps its schedule
// level with the clock, so switching it on again starts at once, without a backlog.
TEST_F (ExtremeDoubles, SecondDoubleRestsAndReturns)
{
    const auto& second = engine->voices[1];
    const auto isZero = [] (float x) { return x == 0.0f; };

    runBlocks (*engine, input, 512, 0, out,
               [&] (int block)
               {
                   p.voices = block < 60 || block >= 140 ? 2 : 1;
                   engine->setParameters (p);
               },
               [&] (int block)
               {
                   if (block == 59)
                   {
                       ASSERT_FALSE (std::all_of (second.weight.begin(), second.weight.end(), isZero));
                   }
                   if (block >= 80 && block < 140)
                   {
                       ASSERT_EQ (second.pitchHz, 0.0f);
                       ASSERT_FALSE (second.hasMark);
                       ASSERT_TRUE (std::all_of (second.weight.begin(), second.weight.end(), isZero));
                       ASSERT_TRUE (std::all_of (second.output.begin(), second.output.end(), isZero));
                   }
                   if (block == 140)
                   {
                       EXPECT_GT (second.nextGrain, (double) engine->clock) << "no backlog of grains";
                       EXPECT_LE (second.nextGrain, (double) engine->clock + 2.0 * engine->grainLead);
                   }
               });
}

TEST_F (ExtremeDoubles, ProcessAllocatesNothing)
{
    testalloc::Scope scope;
    runBlocks (*engine, input, 512, 0, out,
               [&] (int block)
               {
                   p.voices = 1 + block / 20 % 2;
                   p.take = 1 + block % 12;
                   engine->setParameters (p);
               },
               [] (int) {});
    EXPECT_EQ (scope.allocations(), 0u);
}
} // namespace
