// The engine's display data: the FFT and the 192 display bands, the two spectra, the
// goniometer and correlation of the output, and the pitch and timing monitor.
#include "support/EngineRun.h"
#include "support/Signals.h"

#include "engine/Doubler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>

using virelune::Doubler;

namespace
{
// leadAlone() leaves the doubles at their floor level; clearing voiceMask takes them off the bus
// altogether. Tests that expect a doubles spectrum of -140 dB, or exact zeros on a silent channel,
// rely on this.
virelune::Parameters doublesOffTheBus()
{
    auto p = testengine::leadAlone();
    p.voiceMask = 0;
    return p;
}

// The strict comparison keeps the lower index on a tie, and a flat spectrum gives band 0.
// Neighbouring bands share border bins, so a tone can fill two of them and callers should allow
// one band of error.
int loudestBand (const Doubler& engine)
{
    int best = 0;
    for (int b = 1; b < Doubler::bandCount; ++b)
        if (engine.leadSpectrum[b].load() > engine.leadSpectrum[best].load())
            best = b;
    return best;
}
} // namespace

TEST (DisplayFft, MatchesANaiveDft)
{
    for (int n : { 2, 8, 256, 2048, 4096 })
    {
        Doubler::Fft fft;
        fft.prepare (n);
        const auto re0 = testsignals::whiteNoise (n, 1.0f, 31);
        const auto im0 = testsignals::whiteNoise (n, 1.0f, 32);
        auto re = re0, im = im0;
        fft.forward (re.data(), im.data());

        std::vector<std::complex<double>> turns ((std::size_t) n);
        // One table of the n roots of unity serves the whole reference. The minus sign fixes the
        // direction forward() must use; the opposite sign would return the bins in mirrored order.
        for (int m = 0; m < n; ++m)
            turns[(std::size_t) m] = std::polar (1.0, -6.283185307179586 * m / n);

        double worst = 0.0, largest = 0.0;
        for (int k = 0; k < n; ++k)
        {
            std::complex<double> sum { 0.0, 0.0 };
            // The turn repeats after n steps, so k * i is reduced modulo n: with n = 8, k = 3 and
            // i = 5 the product 15 uses entry 7. No 1 / n scaling is applied, so forward() must
            // return raw sums.
            for (int i = 0; i < n; ++i)
                sum += std::complex<double> (re0[(std::size_t) i], im0[(std::size_t) i])
                     * turns[(std::size_t) ((long long) k * i % n)];
            worst = std::max (worst, std::abs (sum - std::complex<double> (re[(std::size_t) k], im[(std::size_t) k])));
            largest = std::max (largest, std::abs (sum));
        }
        EXPECT_LT (worst / largest, 2e-6) << n << " points";
    }
}

// low and high are bins of the transform. Band 108 has 41 to 44, which at 23.4375 Hz per bin is
// 960.9 to 1031.25 Hz; the 1 kHz tones below are looked for there.
struct BandCase
{
    int band, low, high;
};

class DisplayBands : public ::testing::TestWithParam<BandCase> {};

// At 48 kHz (bins of 23.4375 Hz); neighbouring bands share their border bins.
TEST_P (DisplayBands, CoverTheirBinsAt48k)
{
    const auto c = GetParam();
    auto engine = std::make_unique<Doubler>();
    engine->prepare (48000.0);
    EXPECT_EQ (engine->bandLow[c.band], c.low) << "band " << c.band;
    EXPECT_EQ (engine->bandHigh[c.band], c.high) << "band " << c.band;
}

INSTANTIATE_TEST_SUITE_P (Bands, DisplayBands, ::testing::Values (
    BandCase { 0, 0, 1 }, BandCase { 50, 5, 6 }, BandCase { 100, 31, 33 }, BandCase { 108, 41, 44 },
    BandCase { 150, 190, 198 }, BandCase { 190, 808, 839 }, BandCase { 191, 838, 854 }));

// At every rate the bands rise, stay within the transform, and the window is the
// periodic Hann window with its norm 2 / sum.
TEST (DisplayBandsAtRates, StayOrderedAndInside)
{
    // 8 kHz is the hard case: band 191 ends near 20 kHz in the 48 kHz table, far above the 4 kHz
    // available here, so the upper bands have to be held at bin n / 2 = 1024.
    for (double rate : { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        auto engine = std::make_unique<Doubler>();
        engine->prepare (rate);
        const int n = engine->fftSize;
        for (int b = 0; b < Doubler::bandCount; ++b)
        {
            EXPECT_LE (engine->bandLow[b], engine->bandHigh[b]) << rate << " band " << b;
            EXPECT_LE (engine->bandHigh[b], n / 2) << rate << " band " << b;
            // Equal starts are allowed because the low bands are narrower than a bin: at 48 kHz
            // band 50 starts at bin 5, so the fifty bands below it share the starts from 0 to 5.
            if (b > 0)
            {
                EXPECT_GE (engine->bandLow[b], engine->bandLow[b - 1]) << rate << " band " << b;
            }
        }
        // A sine of amplitude A puts A * sum / 2 into its bin, so scaling by 2 / sum gives A back
        // and full scale reads 0 dB. A periodic Hann window sums to n / 2, which makes the norm 4
        // / n, or 1/512 for 2048 points.
        double sum = 0.0;
        for (float w : engine->window)
            sum += w;
        EXPECT_EQ (engine->window[0], 0.0f);
        EXPECT_EQ (engine->window[(std::size_t) n / 2], 1.0f);
        EXPECT_FLOAT_EQ (engine->windowNorm, (float) (2.0 / sum));
        EXPECT_EQ (engine->spectrumHop, n / 2);
    }
}

TEST (DisplaySpectra, SilenceReadsMinus140AndNoCorrelation)
{
    auto engine = std::make_unique<Doubler>();
    const std::vector<float> silence (48000, 0.0f);
    testengine::render (*engine, virelune::Parameters {}, 48000.0, silence, {}, 512);

    // A spectrum is finished once per full hop of 1024 samples: 48000 / 1024 gives 46, and the 896
    // samples left over do not make another.
    EXPECT_EQ (engine->spectrumCount.acquire(), 48000 / 1024);
    for (int b = 0; b < Doubler::bandCount; ++b)
    {
        EXPECT_NEAR (engine->leadSpectrum[b].load(), -140.0f, 1e-3f) << "band " << b;
        EXPECT_NEAR (engine->doublesSpectrum[b].load(), -140.0f, 1e-3f) << "band " << b;
    }
    // With no energy in either channel a plain normalised correlation would be 0 / 0, so the
    // engine has to publish 0 instead of a NaN.
    EXPECT_EQ (engine->correlation.load(), 0.0f);
}

class SineSpectrum : public ::testing::TestWithParam<double> {};

// A full-scale 1 kHz sine reads about 0 dB in the band around bins 42 and 43 (band
// 108, centre 993.9 Hz); with no double on the bus the doubles spectrum stays silent.
TEST_P (SineSpectrum, PeaksInItsBand)
{
    const double rate = GetParam();
    auto engine = std::make_unique<Doubler>();
    const auto sine = testsignals::sine (1000.0, rate, (int) (rate * 0.5));
    testengine::render (*engine, doublesOffTheBus(), rate, sine, {}, 480);

    EXPECT_GT (engine->spectrumCount.acquire(), 0);
    // Through a Hann window a tone halfway between two bins reads about 1.42 dB low; the margin of
    // 1.5 dB admits that loss wherever the tone falls between the bins.
    EXPECT_NEAR (engine->leadSpectrum[108].load(), 0.0f, 1.5f);
    EXPECT_NEAR (loudestBand (*engine), 108, 1);
    EXPECT_LT (engine->leadSpectrum[60].load(), -60.0f) << "far from the tone";
    for (int b = 0; b < Doubler::bandCount; ++b)
        EXPECT_NEAR (engine->doublesSpectrum[b].load(), -140.0f, 1e-3f) << "band " << b;
}

INSTANTIATE_TEST_SUITE_P (Rates, SineSpectrum, ::testing::Values (44100.0, 48000.0, 96000.0));

// The doubles spectrum is the bus: the centred doubles show where the voice does.
TEST (DisplaySpectra, DoublesSpectrumShowsTheBus)
{
    auto engine = std::make_unique<Doubler>();
    const auto sine = testsignals::sine (1000.0, 48000.0, 48000, 0.5f);
    testengine::render (*engine, testengine::oneDoubleAlone(), 48000.0, sine, {}, 512);

    int best = 0;
    for (int b = 1; b < Doubler::bandCount; ++b)
        if (engine->doublesSpectrum[b].load() > engine->doublesSpectrum[best].load())
            best = b;
    // A double is rebuilt from grains and can be detuned, so the margin is two bands here, and the
    // level limit sits about 14 dB under the -6 dB input.
    EXPECT_NEAR (best, 108, 2);
    EXPECT_GT (engine->doublesSpectrum[108].load(), -20.0f);
}

struct GoniometerCase
{
    double rate;
    int decimation;
};

class Goniometer : public ::testing::TestWithParam<GoniometerCase> {};

// One point every round(rate / 4000) samples, each the output pair of that sample.
TEST_P (Goniometer, TakesEveryNthOutputSample)
{
    const auto c = GetParam();
    const int length = (int) c.rate;
    const auto left = testsignals::whiteNoise (length, 0.5f, 1);
    const auto right = testsignals::whiteNoise (length, 0.5f, 2);
    auto engine = std::make_unique<Doubler>();
    // 333 is not a multiple of the decimations 11, 12, 24 and 2, so the count towards the next
    // point has to carry over from block to block.
    const auto out = testengine::render (*engine, testengine::leadAlone(), c.rate, left, right, 333);

    const auto count = engine->goniometerCount.acquire();
    // This must stop the test on failure: with fewer points than the ring holds, the unsigned
    // subtraction below would wrap and the loop would check nothing.
    ASSERT_EQ (count, (std::uint32_t) (length / c.decimation));
    // The ring keeps the newest 256 points. At 48 kHz these are 3744 to 3999, and point 3744 sits
    // in slot 3744 & 255 = 160.
    for (std::uint32_t k = count - Doubler::goniometerSize; k < count; ++k)
    {
        // A point is taken on the last sample of its group: with a decimation of 12, point 0 is
        // sample 11 and point 3999 is sample 47999.
        const auto sample = (std::size_t) ((k + 1) * (std::uint32_t) c.decimation - 1);
        ASSERT_EQ (engine->goniometerLeft[k & 255].load(), out.left[sample]) << "point " << k;
        ASSERT_EQ (engine->goniometerRight[k & 255].load(), out.right[sample]) << "point " << k;
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, Goniometer, ::testing::Values (
    GoniometerCase { 44100, 11 }, GoniometerCase { 48000, 12 }, GoniometerCase { 96000, 24 }, GoniometerCase { 8000, 2 }));

struct CorrelationCase
{
    const char* what;
    float rightFromLeft; // right = this x left
    float correlation;
};

class OutputCorrelation : public ::testing::TestWithParam<CorrelationCase> {};

TEST_P (OutputCorrelation, FollowsTheChannels)
{
    const auto c = GetParam();
    const auto left = testsignals::whiteNoise (48000, 0.5f, 4);
    auto right = left;
    for (auto& s : right)
        s *= c.rightFromLeft;
    auto engine = std::make_unique<Doubler>();
    testengine::render (*engine, doublesOffTheBus(), 48000.0, left, right, 512);

    EXPECT_NEAR (engine->correlation.load(), c.correlation, 1e-4f) << c.what;
}

// Correlation is normalised by both levels, so a right channel at a quarter of the left still
// gives 1: 0.25 / sqrt (1 * 0.0625). With a silent right channel the divisor is zero and the
// expected reading is 0.
INSTANTIATE_TEST_SUITE_P (Pairs, OutputCorrelation, ::testing::Values (
    CorrelationCase { "identical", 1.0f, 1.0f }, CorrelationCase { "quieter right", 0.25f, 1.0f },
    CorrelationCase { "opposite", -1.0f, -1.0f }, CorrelationCase { "left only", 0.0f, 0.0f }));

// A signal on the left alone leans the goniometer to the left.
TEST (DisplayGoniometer, LeftOnlyLeansLeft)
{
    const auto left = testsignals::whiteNoise (24000, 0.5f, 4);
    const std::vector<float> right (left.size(), 0.0f);
    auto engine = std::make_unique<Doubler>();
    testengine::render (*engine, doublesOffTheBus(), 48000.0, left, right, 512);

    double l = 0.0, r = 0.0;
    // Slot order does not matter for a sum. The newest 256 points span 3072 samples, well inside
    // the 16728 that remain after the latency, so the ring holds noise and no leading silence.
    for (int k = 0; k < Doubler::goniometerSize; ++k)
    {
        l += std::abs (engine->goniometerLeft[k].load());
        r += std::abs (engine->goniometerRight[k].load());
    }
    EXPECT_GT (l, 10.0);
    EXPECT_EQ (r, 0.0);
}

struct MonitorCase
{
    double rate;
    int hop;
};

class MonitorCadence : public ::testing::TestWithParam<MonitorCase> {};

// A frame at the reset position exactly, then one every analysis hop, whatever the
// block size; the counter keeps counting across resets.
TEST_P (MonitorCadence, OneFramePerHopFromTheResetPosition)
{
    const auto c = GetParam();
    auto engine = std::make_unique<Doubler>();
    engine->prepare (c.rate);
    engine->setParameters (testengine::leadAlone());
    std::vector<float> in (1000, 0.1f), out (1000);
    const float* ins[1] { in.data() };
    float* outs[1] { out.data() };

    const auto before = engine->monitorCount.acquire();
    engine->process (ins, 1, outs, 1, 1, 10000);
    EXPECT_EQ (engine->monitorCount.acquire(), before + 1) << "a frame at the reset position";

    long long position = 10001;
    for (int size : { 100, 1, 255, 333, 1000, 7 })
    {
        engine->process (ins, 1, outs, 1, size, position);
        position += size;
        // Frames fall at offsets 0, hop, 2 * hop from the reset. With a hop of 256, 357 samples
        // give 356 / 256 + 1 = 2 frames, 690 give 3 and 1690 give 7, so the block of 1000 samples
        // has to write four by itself.
        const long long done = position - 10000;
        EXPECT_EQ ((long long) (engine->monitorCount.acquire() - before), (done - 1) / c.hop + 1) << done << " samples";
    }

    const auto counted = engine->monitorCount.acquire();
    engine->process (ins, 1, outs, 1, 1, 50000);
    EXPECT_EQ (engine->monitorCount.acquire(), counted + 1) << "a jump resets and writes a frame";
}

INSTANTIATE_TEST_SUITE_P (Rates, MonitorCadence, ::testing::Values (MonitorCase { 48000, 256 }, MonitorCase { 96000, 512 }));

// A double that is not rendered shows no pitch, while its timing and cents keep their
// last values; slots wrap around the 1024-frame ring.
TEST (DisplayMonitor, FrameRecordsTheDoubles)
{
    auto engine = std::make_unique<Doubler>();
    engine->prepare (48000.0);
    engine->voices[0].pitchHz = 220.0f;
    engine->voices[0].timingMs = 3.5f;
    engine->voices[0].pitchCents = -7.0f;
    engine->voices[1].pitchHz = 330.0f;
    engine->voices[1].timingMs = -12.0f;
    engine->voices[1].pitchCents = 4.0f;
    engine->monitorCount.store (Doubler::monitorSize - 1);

    // The second argument is the number of doubles rendered. With 1, the frame shows 0 Hz for
    // voice 1 although its pitchHz is still 330; with 2, further down, the same value comes
    // through.
    engine->writeMonitorFrame (0, 1);
    const auto& frame = engine->monitor[Doubler::monitorSize - 1];
    EXPECT_EQ (frame.leadHz.load(), 0.0f) << "no analysis frame yet";
    EXPECT_EQ (frame.doubleHz[0].load(), 220.0f);
    EXPECT_EQ (frame.doubleHz[1].load(), 0.0f);
    EXPECT_EQ (frame.timingMs[0].load(), 3.5f);
    EXPECT_EQ (frame.timingMs[1].load(), -12.0f);
    EXPECT_EQ (frame.pitchCents[0].load(), -7.0f);
    EXPECT_EQ (frame.pitchCents[1].load(), 4.0f);

    engine->writeMonitorFrame (256, 2);
    // The counter itself does not wrap: it reaches 1025, while the slot index is masked, 1024 &
    // 1023 = 0.
    EXPECT_EQ (engine->monitorCount.acquire(), Doubler::monitorSize + 1);
    EXPECT_EQ (engine->monitor[0].doubleHz[1].load(), 330.0f) << "the next slot is the first";
}

// The lead's pitch is shown when it is heard: at the frame of time t, the analysis of
// t - baseDelay.
TEST (DisplayMonitor, LeadPitchIsShownWhenHeard)
{
    testsignals::GlottalVoice voice;
    voice.pitchHz = testsignals::steadyPitch (200.0);
    const auto input = testsignals::glottalVoice (voice, 48000);
    auto engine = std::make_unique<Doubler>();
    testengine::render (*engine, testengine::leadAlone(), 48000.0, input, {}, 512);

    const auto count = engine->monitorCount.acquire();
    const auto& latest = engine->monitor[(count - 1) & (Doubler::monitorSize - 1)];
    EXPECT_NEAR (latest.leadHz.load(), 200.0f, 4.0f);
    // One second gives 47999 / 256 + 1 = 188 frames, fewer than the 1024 slots, so slot 0 still
    // holds the first. That frame looks 7200 samples back, before the input began, and finds no
    // pitch.
    const auto& first = engine->monitor[0];
    EXPECT_EQ (first.leadHz.load(), 0.0f) << "nothing heard yet at the start";
}

// A reset clears the working state but leaves what the views have been shown.
TEST (DisplayReset, KeepsThePublishedData)
{
    auto engine = std::make_unique<Doubler>();
    const auto sine = testsignals::sine (1000.0, 48000.0, 24000);
    testengine::render (*engine, doublesOffTheBus(), 48000.0, sine, {}, 512);

    const auto spectra = engine->spectrumCount.acquire();
    const auto points = engine->goniometerCount.acquire();
    const auto frames = engine->monitorCount.acquire();
    const float band = engine->leadSpectrum[108].load();
    // Called directly, with no process() after it. The frame that follows a jump is written during
    // processing, so the frame count must not move here.
    engine->reset (0);

    EXPECT_EQ (engine->spectrumCount.acquire(), spectra);
    EXPECT_EQ (engine->goniometerCount.acquire(), points);
    EXPECT_EQ (engine->monitorCount.acquire(), frames);
    EXPECT_EQ (engine->leadSpectrum[108].load(), band);
    EXPECT_TRUE (std::all_of (engine->leadTap.begin(), engine->leadTap.end(), [] (float x) { return x == 0.0f; }));
    EXPECT_EQ (engine->meterLeft, 0.0f);
}
