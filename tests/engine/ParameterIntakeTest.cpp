// Settings intake: the bus EQ and filters and their drawn response, the source
// correction with its crossfade, and what setParameters hands the microphone chains.
#include "support/Analysis.h"
#include "support/CountingAllocator.h"
#include "support/Signals.h"
#include "support/Transfer.h"

#include "engine/Doubler.h"
#include "engine/mic/Models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using virelune::Doubler;
using virelune::Parameters;

namespace
{
// The fade checks below count in samples at this rate: 20 ms are 960 samples here and 1920 at the
// 96 kHz some tests switch to.
constexpr double rate = 48000.0;

class Intake : public ::testing::Test
{
protected:
    // The engine is prepared but has been given no settings; each test hands over its own and then
    // looks at the engine's fields or runs samples through one section.
    void SetUp() override
    {
        engine = std::make_unique<Doubler>();
        engine->prepare (rate);
    }

    // Runs a signal through one channel of the bus sections as they stand.
    std::vector<float> throughBus (const std::vector<float>& input, int channel = 0)
    {
        // Calls continue from the filter states left by the previous call on that channel; nothing
        // is reset in between.
        std::vector<float> out (input.size());
        for (std::size_t i = 0; i < input.size(); ++i)
            out[i] = engine->filterBus (channel, input[i]);
        return out;
    }

    std::vector<float> throughSource (const std::vector<float>& input)
    {
        // As with the bus, filter states and a running fade carry on from one call to the next.
        std::vector<float> out (input.size());
        for (std::size_t i = 0; i < input.size(); ++i)
            out[i] = engine->correctSource (input[i]);
        return out;
    }

    std::unique_ptr<Doubler> engine;
};

// Sets the six fields the bus sections depend on and leaves the others at their defaults. A gain
// of 0, a low cut of 20 Hz and a high cut of 20000 Hz each leave their section off.
Parameters busSettings (float eqgain, float eqlow, float eqhigh, float lowcut, float highcut, float res = 0.71f)
{
    Parameters p;
    p.eqgain = eqgain;
    p.eqlow = eqlow;
    p.eqhigh = eqhigh;
    p.lowcut = lowcut;
    p.highcut = highcut;
    p.res = res;
    return p;
}

// ---- bus EQ and filters ----

TEST_F (Intake, DefaultBusIsFlatAndPassesSamplesUnchanged)
{
    const Parameters defaults;
    // Steps by a quarter each time, which spaces the points evenly on a logarithmic axis from 10
    // Hz to just below half the rate.
    for (double hz = 10.0; hz < 24000.0; hz *= 1.25)
        ASSERT_NEAR (Doubler::fxResponseDb (defaults, rate, (float) hz), 0.0, 0.01) << hz;

    engine->setParameters (defaults);
    const auto noise = testsignals::whiteNoise (4096, 0.9f);
    // The samples must come back bit for bit, so sections that are off may not even add rounding.
    EXPECT_EQ (throughBus (noise, 0), noise);
    EXPECT_EQ (throughBus (noise, 1), noise);
}

struct ResponseCase
{
    const char* what;
    Parameters p;
    double hz;
    double expectedDb;
};

class BusResponse : public ::testing::TestWithParam<ResponseCase> {};

// The drawn response at the points the settings name, and the same level measured
// on a sine through the running sections.
TEST_P (BusResponse, DrawnAndHeardAtTheNamedPoint)
{
    const auto c = GetParam();
    EXPECT_NEAR (Doubler::fxResponseDb (c.p, rate, (float) c.hz), c.expectedDb, 0.05) << c.what;

    auto engine = std::make_unique<Doubler>();
    engine->prepare (rate);
    engine->setParameters (c.p);
    const int length = 96000;
    const auto tone = testsignals::sine (c.hz, rate, length, 0.01f);
    std::vector<float> out ((std::size_t) length);
    for (int i = 0; i < length; ++i)
        out[(std::size_t) i] = engine->filterBus (0, tone[(std::size_t) i]);

    // Only the second of the two seconds is measured, after the filters have settled. Subtracting
    // the level of the input tone leaves the gain, so the tone's own level does not matter.
    const int from = 48000, span = 48000;
    const double gain = testanalysis::toneLevelDb (out, c.hz, rate, from, span)
                      - testanalysis::toneLevelDb (tone, c.hz, rate, from, span);
    EXPECT_NEAR (gain, c.expectedDb, 0.1) << c.what;
}

// The peak's centre is the geometric mean of its edges: sqrt (3000 * 9000) = 5196.152 and sqrt
// (200 * 800) = 400. At its corner a cut has a gain equal to res: 20 * log10 (0.71) = -2.975 dB
// and 20 * log10 (4) = 12.04 dB. Well below the corner the low cut falls by about 12 dB per
// octave, hence -24 dB two octaves down.
INSTANTIATE_TEST_SUITE_P (Settings, BusResponse, ::testing::Values (
    ResponseCase { "peak +12 dB between 3 and 9 kHz, at its centre", busSettings (12.0f, 3000.0f, 9000.0f, 20.0f, 20000.0f), 5196.152, 12.0 },
    ResponseCase { "peak -9 dB between 200 and 800 Hz, at its centre", busSettings (-9.0f, 200.0f, 800.0f, 20.0f, 20000.0f), 400.0, -9.0 },
    ResponseCase { "low cut 100 Hz at its corner", busSettings (0.0f, 3000.0f, 9000.0f, 100.0f, 20000.0f), 100.0, -2.975 },
    ResponseCase { "low cut 100 Hz two octaves down", busSettings (0.0f, 3000.0f, 9000.0f, 100.0f, 20000.0f), 25.0, -24.07 },
    ResponseCase { "high cut 4 kHz at its corner", busSettings (0.0f, 3000.0f, 9000.0f, 20.0f, 4000.0f), 4000.0, -2.975 },
    ResponseCase { "high cut 2 kHz with res 4 peaks at its corner", busSettings (0.0f, 3000.0f, 9000.0f, 20.0f, 2000.0f, 4.0f), 2000.0, 12.04 }));

// On white noise the measured response of all three sections together is the one
// the EQ screen draws.
TEST_F (Intake, MeasuredResponseOnNoiseMatchesTheDrawnOne)
{
    const auto p = busSettings (7.5f, 900.0f, 2500.0f, 180.0f, 9000.0f, 1.3f);
    engine->setParameters (p);
    const auto noise = testsignals::whiteNoise (8 * 48000, 0.1f, 11);
    const auto left = throughBus (noise, 0);
    const auto right = throughBus (noise, 1);
    // The channels are filtered one after the other, so equal results also show that each keeps
    // its own states.
    EXPECT_EQ (left, right) << "both channels carry the same sections";

    // The points lie below, at and above both cuts, 180 Hz and 9 kHz, and on either side of the
    // peak's centre at 1500 Hz.
    for (double hz : { 60.0, 120.0, 180.0, 400.0, 1000.0, 1500.0, 3000.0, 6000.0, 9000.0, 12000.0, 18000.0 })
    {
        const double drawn = Doubler::fxResponseDb (p, rate, (float) hz);
        EXPECT_NEAR (testanalysis::transferDb (noise, left, hz, rate, 8192, 4800), drawn, 0.5) << hz << " Hz";
    }
}

struct ActivityCase
{
    Parameters p;
    bool peak, lowCut, highCut;
};

class BusActivity : public ::testing::TestWithParam<ActivityCase> {};

// The thresholds are strict: a setting sitting exactly on one leaves its section off.
TEST_P (BusActivity, FollowsTheThresholds)
{
    const auto c = GetParam();
    auto engine = std::make_unique<Doubler>();
    engine->prepare (rate);
    engine->setParameters (c.p);
    EXPECT_EQ (engine->busFilters.peakActive, c.peak);
    EXPECT_EQ (engine->busFilters.lowCutActive, c.lowCut);
    EXPECT_EQ (engine->busFilters.highCutActive, c.highCut);
    // The drawn response must be exactly 0 dB when all sections are off. When one is on, at least
    // one of the three probes, low, middle or high, has to move away from 0.
    EXPECT_EQ (Doubler::fxResponseDb (c.p, rate, 1000.0f) != 0.0f || Doubler::fxResponseDb (c.p, rate, 100.0f) != 0.0f
                   || Doubler::fxResponseDb (c.p, rate, 18000.0f) != 0.0f,
               c.peak || c.lowCut || c.highCut);
}

// The peak needs a gain beyond 0.05 dB in either direction, the low cut a frequency above 21 Hz
// and the high cut one below 19000 Hz. The first case sits on all three limits together.
INSTANTIATE_TEST_SUITE_P (Thresholds, BusActivity, ::testing::Values (
    ActivityCase { busSettings (0.05f, 3000.0f, 9000.0f, 21.0f, 19000.0f), false, false, false },
    ActivityCase { busSettings (-0.05f, 3000.0f, 9000.0f, 20.0f, 20000.0f), false, false, false },
    ActivityCase { busSettings (0.06f, 3000.0f, 9000.0f, 20.0f, 20000.0f), true, false, false },
    ActivityCase { busSettings (-0.06f, 3000.0f, 9000.0f, 20.0f, 20000.0f), true, false, false },
    ActivityCase { busSettings (0.0f, 3000.0f, 9000.0f, 21.5f, 20000.0f), false, true, false },
    ActivityCase { busSettings (0.0f, 3000.0f, 9000.0f, 20.0f, 18999.0f), false, false, true }));

struct CentreCase
{
    float eqlow, eqhigh;
    double fs;
    double centre;
};

class PeakCentre : public ::testing::TestWithParam<CentreCase> {};

// The peak reaches its full gain exactly at its centre frequency, so the response
// there shows where the clamped edges put the centre.
TEST_P (PeakCentre, LiesWhereTheClampedEdgesPutIt)
{
    const auto c = GetParam();
    const auto p = busSettings (6.0f, c.eqlow, c.eqhigh, 20.0f, 20000.0f);
    EXPECT_NEAR (Doubler::fxResponseDb (p, c.fs, (float) c.centre), 6.0, 0.01);
    // Probing 3 % to either side shows that the maximum really lies at the centre, since full gain
    // alone would also fit a flat top.
    EXPECT_LT (Doubler::fxResponseDb (p, c.fs, (float) (c.centre * 0.97)), 6.0);
    // The cap of 0.499 fs keeps the upper probe below half the sampling rate.
    EXPECT_LT (Doubler::fxResponseDb (p, c.fs, (float) std::min (c.centre * 1.03, 0.499 * c.fs)), 6.0);
}

// In the second case the upper edge becomes 1100 Hz, and sqrt (1000 * 1100) = 1048.809. In the
// third the edges become 20 and 22 Hz, and sqrt (20 * 22) = 20.976. The last two cases have the
// same edges, and only the rate decides whether the limit of 0.45 fs takes hold.
INSTANTIATE_TEST_SUITE_P (Edges, PeakCentre, ::testing::Values (
    CentreCase { 3000.0f, 9000.0f, 48000.0, 5196.152 },
    CentreCase { 1000.0f, 500.0f, 48000.0, 1048.809 },      // upper edge raised to 1.1 x the lower
    CentreCase { 5.0f, 10.0f, 48000.0, 20.976 },            // lower edge raised to 20 Hz
    CentreCase { 20000.0f, 20000.0f, 44100.0, 19845.0 },   // centre lowered to 0.45 fs
    CentreCase { 20000.0f, 20000.0f, 48000.0, 20976.177 })); // below 0.45 fs (21600): kept

TEST_F (Intake, RedesignsOnlyWhenABusFieldChanges)
{
    Parameters p = busSettings (4.0f, 1000.0f, 3000.0f, 80.0f, 12000.0f);
    engine->setParameters (p);

    auto& sections = engine->busFilters.stages;
    const auto marker = [&] { return sections[1][2].b0; };
    // Plants a coefficient the design would not produce. It survives as long as nothing is
    // redesigned and is overwritten as soon as something is, which makes a redesign visible.
    sections[1][2].b0 = 123.0;
    // Plants a filter state as well, to show later that a redesign replaces coefficients only.
    // Clearing the states while audio runs would cause a jump.
    sections[0][0].z1 = 0.25;

    p.drive = 0.7f;
    p.mic1 = 2;
    p.sourcemic = 1;
    p.output = -3.0f;
    engine->setParameters (p);
    EXPECT_EQ (marker(), 123.0) << "settings outside the six bus fields never redesign";

    p.res = 0.9f;
    engine->setParameters (p);
    EXPECT_NE (marker(), 123.0) << "res redesigns all three sections, the peak too";
    EXPECT_EQ (sections[0][0].z1, 0.25) << "new coefficients take over running states";

    // The marker goes in again, and the settings handed over after prepare are the same as before.
    // Comparing fields alone would find no change and keep coefficients made for 48 kHz.
    sections[1][2].b0 = 123.0;
    engine->prepare (96000.0);
    engine->setParameters (p);
    EXPECT_NE (marker(), 123.0) << "prepare makes the next call design for the new rate";
    // Both channels receive the same design.
    EXPECT_EQ (sections[0][2].b0, sections[1][2].b0);
}

TEST_F (Intake, ASectionSwitchedOffDrainsItsState)
{
    Parameters p = busSettings (0.0f, 3000.0f, 9000.0f, 300.0f, 20000.0f);
    engine->setParameters (p);
    for (int i = 0; i < 100; ++i)
        engine->filterBus (0, 0.5f);

    p.lowcut = 20.0f;
    engine->setParameters (p);
    EXPECT_FALSE (engine->busFilters.lowCutActive);
    // Fed with silence, a section that is off gives out its two stored values one after the other
    // and is then exactly empty. That way it neither cuts off its tail nor keeps old states for
    // the next time it is switched on.
    const float first = engine->filterBus (0, 0.0f);
    const float second = engine->filterBus (0, 0.0f);
    const float third = engine->filterBus (0, 0.0f);
    EXPECT_NE (first, 0.0f);
    EXPECT_NE (second, 0.0f);
    EXPECT_EQ (third, 0.0f);
}

struct BadCase
{
    const char* what;
    Parameters p;
};

class BadBusSettings : public ::testing::TestWithParam<BadCase> {};

// Settings no control can give still never put a NaN or an infinity into the bus:
// "res" is held to its control's range and a non-finite design is refused.
TEST_P (BadBusSettings, NeverReachTheOutput)
{
    const auto c = GetParam();
    auto engine = std::make_unique<Doubler>();
    engine->prepare (rate);
    const auto good = busSettings (6.0f, 1000.0f, 3000.0f, 120.0f, 8000.0f);
    // Good settings and real signal come first, so the bad ones meet sections that already have a
    // valid design and running states.
    engine->setParameters (good);
    const auto noise = testsignals::whiteNoise (4800, 0.5f);
    for (float x : noise)
        engine->filterBus (0, x);

    engine->setParameters (c.p);
    for (const auto& channel : engine->busFilters.stages)
        for (const auto& section : channel)
            for (double v : { section.b0, section.b1, section.b2, section.a1, section.a2 })
                ASSERT_TRUE (std::isfinite (v)) << c.what;

    std::vector<float> out;
    for (float x : testsignals::whiteNoise (48000, 0.5f, 5))
        out.push_back (engine->filterBus (0, x));
    EXPECT_TRUE (testanalysis::allFinite (out)) << c.what;
    // The noise level is 0.5, so 5.0 leaves ample room for the filters' gain, while an unstable
    // section would grow far past it within a second. The first half second is left out.
    EXPECT_LT (testanalysis::peak (out, 24000), 5.0) << c.what << ": the sections stay stable";

    // The drawn response is computed from the settings alone, without the running engine, so it
    // has to withstand the same values itself.
    for (double hz : { 20.0, 1000.0, 20000.0 })
        EXPECT_TRUE (std::isfinite (Doubler::fxResponseDb (c.p, rate, (float) hz))) << c.what;
}

const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P (Settings, BadBusSettings, ::testing::Values (
    BadCase { "res 0", busSettings (6.0f, 1000.0f, 3000.0f, 120.0f, 8000.0f, 0.0f) },
    BadCase { "res negative", busSettings (6.0f, 1000.0f, 3000.0f, 120.0f, 8000.0f, -1.0f) },
    BadCase { "res NaN", busSettings (6.0f, 1000.0f, 3000.0f, 120.0f, 8000.0f, nan) },
    BadCase { "res huge", busSettings (6.0f, 1000.0f, 3000.0f, 120.0f, 8000.0f, 1e30f) },
    BadCase { "eqgain NaN", busSettings (nan, 1000.0f, 3000.0f, 120.0f, 8000.0f) },
    BadCase { "eqgain overflowing", busSettings (1e6f, 1000.0f, 3000.0f, 120.0f, 8000.0f) },
    BadCase { "eqgain minus infinity", busSettings (-inf, 1000.0f, 3000.0f, 120.0f, 8000.0f) },
    BadCase { "edges NaN", busSettings (6.0f, nan, nan, 120.0f, 8000.0f) },
    BadCase { "cuts NaN and infinite", busSettings (6.0f, 1000.0f, 3000.0f, nan, -inf) }));

// A gain too large for the design overflows its coefficients; the peak keeps its last
// good design. (A NaN gain is no gain above 0.05 dB: that simply turns the peak off.)
TEST_F (Intake, RefusedDesignKeepsTheLastGoodOne)
{
    engine->setParameters (busSettings (6.0f, 1000.0f, 3000.0f, 120.0f, 8000.0f));
    // Copied by value: a reference would show the state after the second call and the comparison
    // would prove nothing.
    const auto before = engine->busFilters.stages[0][0];
    // A gain of 1e6 dB means a power of ten in the tens of thousands, far beyond the double range
    // that ends near 1e308. Only the gain differs from the good settings.
    engine->setParameters (busSettings (1e6f, 1000.0f, 3000.0f, 120.0f, 8000.0f));
    const auto after = engine->busFilters.stages[0][0];
    EXPECT_EQ (after.b0, before.b0);
    EXPECT_EQ (after.a2, before.a2);
    // The peak stays on with its old design; refusing a design does not switch the section off.
    EXPECT_TRUE (engine->busFilters.peakActive);
}

TEST_F (Intake, HugeSampleDoesNotLodgeInTheSections)
{
    engine->setParameters (busSettings (12.0f, 1000.0f, 3000.0f, 120.0f, 8000.0f, 4.0f));
    // The sample itself comes out as silence, and the sine that follows shows that nothing of it
    // remained in the states.
    EXPECT_EQ (engine->filterBus (0, std::numeric_limits<float>::max()), 0.0f);
    std::vector<float> out;
    for (float x : testsignals::sine (1000.0, rate, 4800, 0.1f))
        out.push_back (engine->filterBus (0, x));
    EXPECT_TRUE (testanalysis::allFinite (out));
    // The sine goes in at 0.1 and must come out louder, so the boost is working again and the bus
    // has not simply gone quiet.
    EXPECT_GT (testanalysis::peak (out, 2400), 0.1);
}

// ---- source correction ----

TEST_F (Intake, NeutralSourcePassesUnchanged)
{
    engine->setParameters (Parameters {});
    const auto noise = testsignals::whiteNoise (2048, 0.8f);
    EXPECT_EQ (throughSource (noise), noise);
}

// Switching the source fades from the uncorrected voice to the corrected one over
// 20 ms; the correction itself is the table's bands.
TEST_F (Intake, SourceSwitchFadesInTheCorrectionOver20ms)
{
    Parameters p;
    p.sourcemic = 2; // "CONDENSER": peaking 7 kHz, -1.5 dB
    engine->setParameters (p);
    // The fade is already running when setParameters returns, before a sample has been processed.
    ASSERT_TRUE (engine->sourceCorrection.fading);

    const auto tone = testsignals::sine (7000.0, rate, 48000, 0.5f);
    std::vector<float> out (tone.size());
    for (std::size_t i = 0; i < tone.size(); ++i)
    {
        out[i] = engine->correctSource (tone[i]);
        // Index 958 is the 959th sample and still belongs to the fade; index 959 is the 960th and
        // completes it.
        if (i == 958)
        {
            EXPECT_TRUE (engine->sourceCorrection.fading);
        }
        if (i == 959)
        {
            EXPECT_FALSE (engine->sourceCorrection.fading) << "960 samples make 20 ms";
        }
    }

    const double steady = testanalysis::toneLevelDb (out, 7000.0, rate, 24000, 24000)
                        - testanalysis::toneLevelDb (tone, 7000.0, rate, 24000, 24000);
    EXPECT_NEAR (steady, -1.5, 0.02);

    // Halfway through the fade the output is halfway between the two paths.
    virelune::mic::Biquad reference;
    // Built with designBand from the same table entry the engine uses, so the reference follows
    // the table if its values change.
    reference.setCoefficients (virelune::mic::designBand (virelune::mic::sources[2].bands[0], rate));
    // The reference has to see the same history as the engine's filter, which runs from the first
    // sample of the fade, or its states would differ at index 480.
    for (int i = 0; i < 480; ++i)
        reference.process (tone[(std::size_t) i]);
    const double corrected = reference.process (tone[480]);
    // Index 480 is the 481st sample of the fade, so the corrected path has a weight of 481 / 960,
    // just over one half.
    const double expected = tone[480] + 481.0 / 960.0 * (corrected - tone[480]);
    EXPECT_NEAR (out[480], expected, 1e-6);
}

TEST_F (Intake, SourceChangeDuringAFadeRestartsFromTheCurrentStage)
{
    Parameters p;
    p.sourcemic = 1;
    engine->setParameters (p);
    // 300 of the 960 fade samples, so the first fade is still under way when the source changes
    // again.
    for (float x : testsignals::whiteNoise (300, 0.5f))
        engine->correctSource (x);

    p.sourcemic = 2;
    engine->setParameters (p);
    // A reference, so the checks after the second setParameters call see the engine's present
    // state.
    const auto& source = engine->sourceCorrection;
    EXPECT_EQ (source.previous.index, 1);
    EXPECT_EQ (source.previous.bandCount, 3);
    EXPECT_NE (source.previous.bands[0].z1, 0.0) << "the stage that was current keeps its states";
    EXPECT_EQ (source.current.index, 2);
    EXPECT_EQ (source.fadePosition, 0.0);

    // fadePosition alone would read 0 after a restart too, so what this rules out is a call that
    // moves the fade on.
    engine->setParameters (p);
    EXPECT_EQ (source.fadePosition, 0.0) << "the same source again changes nothing";
}

TEST_F (Intake, SourceIndexIsClampedAndSurvivesPrepare)
{
    Parameters p;
    // The valid sources are 0 to 2; values outside go to the nearer end.
    p.sourcemic = 7;
    engine->setParameters (p);
    EXPECT_EQ (engine->sourceCorrection.current.index, 2);
    p.sourcemic = -3;
    engine->setParameters (p);
    EXPECT_EQ (engine->sourceCorrection.current.index, 0);

    p.sourcemic = 1;
    // This starts a fade, and prepare must end it: the chosen source stays, its bands are designed
    // again for the new rate and it applies in full at once.
    engine->setParameters (p);
    engine->prepare (96000.0);
    const auto& source = engine->sourceCorrection;
    EXPECT_EQ (source.current.index, 1);
    EXPECT_FALSE (source.fading);
    // 20 ms at 96 kHz are 1920 samples, so a step left over from 48 kHz would halve the fade time.
    EXPECT_EQ (source.fadeStep, 1.0 / 1920.0);
    const auto expected = virelune::mic::designBand (virelune::mic::sources[1].bands[1], 96000.0);
    EXPECT_EQ (source.current.bands[1].b0, expected.b0);
    EXPECT_EQ (source.current.bands[1].a2, expected.a2);
}

// ---- microphone chains ----

TEST_F (Intake, ModelChangeStartsACrossfadeFromTheCurrentPath)
{
    Parameters p;
    p.mic1 = 2;
    p.mic2 = 9; // clamped to 4
    engine->setParameters (p);

    const auto& first = engine->mics[0];
    EXPECT_EQ (first.targetModel, 2);
    EXPECT_EQ (first.current.model, 2);
    // The makeup gain must come from the entry of the same model; with another model's entry the
    // level would be wrong after the switch.
    EXPECT_EQ (first.current.makeup, first.compensation[2]);
    EXPECT_EQ (first.previous.model, 0);
    EXPECT_TRUE (first.crossfading);
    EXPECT_EQ (first.fadePosition, 0.0);
    EXPECT_EQ (engine->mics[1].targetModel, 4) << "mic2 drives the second chain";

    // Puts the fade at its middle by hand. A restart would set it back to 0, so the value shows
    // whether the repeated call touched the chain.
    engine->mics[0].fadePosition = 0.5;
    engine->setParameters (p);
    EXPECT_EQ (first.fadePosition, 0.5) << "the model a chain already has changes nothing";

    p.mic1 = 3;
    engine->setParameters (p);
    EXPECT_EQ (first.previous.model, 2) << "the path that was current fades out";
    EXPECT_EQ (first.current.model, 3);
    EXPECT_EQ (first.fadePosition, 0.0);
}

struct MicSettingCase
{
    // Given in centimetres, while the chain keeps the natural logarithm of the distance.
    float distanceCm, drive;
    double distanceTarget, driveTarget;
};

class MicTargets : public ::testing::TestWithParam<MicSettingCase> {};

TEST_P (MicTargets, AreClampedAndFollowedAtOnceWhileOff)
{
    const auto c = GetParam();
    auto engine = std::make_unique<Doubler>();
    engine->prepare (rate);
    Parameters p;
    p.micdistance = c.distanceCm;
    p.micdrive = c.drive;
    engine->setParameters (p);

    // Both chains are checked because the distance and drive settings are shared, whereas each
    // chain has its own model setting.
    for (const auto& chain : engine->mics)
    {
        EXPECT_NEAR (chain.distanceTarget, c.distanceTarget, 1e-12);
        EXPECT_EQ (chain.driveTarget, c.driveTarget);
        EXPECT_EQ (chain.distance, chain.distanceTarget) << "an idle chain takes its targets at once";
        EXPECT_EQ (chain.drive, chain.driveTarget);
    }
}

// The distance is held between 2 and 60 cm and the drive between 0 and 1. The drive is compared
// exactly, so 0.35 is written as a float widened to double; the double literal 0.35 is a slightly
// different number.
INSTANTIATE_TEST_SUITE_P (Settings, MicTargets, ::testing::Values (
    MicSettingCase { 1.0f, -0.5f, std::log (2.0), 0.0 },
    MicSettingCase { 2.0f, 0.0f, std::log (2.0), 0.0 },
    MicSettingCase { 15.0f, 0.35f, std::log ((double) 15.0f), (double) 0.35f },
    MicSettingCase { 60.0f, 1.0f, std::log (60.0), 1.0 },
    MicSettingCase { 400.0f, 3.0f, std::log (60.0), 1.0 }));

TEST_F (Intake, DistanceJumpsFromOffAndGlidesBetweenModels)
{
    Parameters p;
    p.micdistance = 40.0f;
    // The chain is still off here, so it takes 40 cm at once. Turning it on in the next call must
    // not start from an older distance.
    engine->setParameters (p);
    p.mic1 = 1;
    engine->setParameters (p);
    EXPECT_NEAR (engine->mics[0].distance, std::log (40.0), 1e-12) << "the new path starts at the distance set while off";

    // Distance and model change in the same call. The current value has to stay at log (40) = 3.69
    // with only the target moving to log (5) = 1.61; the samples processed afterwards do the
    // gliding.
    p.micdistance = 5.0f;
    p.mic1 = 2;
    engine->setParameters (p);
    EXPECT_NEAR (engine->mics[0].distance, std::log (40.0), 1e-12) << "between two models the distance glides";
    EXPECT_NEAR (engine->mics[0].distanceTarget, std::log (5.0), 1e-12);
}

TEST_F (Intake, SetParametersAllocatesNothing)
{
    Parameters p;
    // Counting starts here, after the engine and the settings exist, so their own construction is
    // left out.
    testalloc::Scope scope;
    // The fields cycle with different periods, so the calls mix model changes, source changes and
    // bus redesigns. The gain passes through 0 and the low cut through 20 Hz, which also switches
    // those sections off and on.
    for (int i = 0; i < 60; ++i)
    {
        p.mic1 = i % 5;
        p.mic2 = (i / 2) % 5;
        p.sourcemic = (i / 3) % 3;
        p.eqgain = (float) (i % 7) - 3.0f;
        p.lowcut = 20.0f + (float) (i % 4) * 50.0f;
        p.res = 0.5f + 0.1f * (float) (i % 5);
        engine->setParameters (p);
    }
    EXPECT_EQ (scope.allocations(), 0u);
}
} // namespace
