// The drive of the doubles bus: make-up gains, the cache that spares their cost,
// DC rejection, the anti-aliasing's guard and how the bus engages the stage.
#include "support/Analysis.h"
#include "support/Signals.h"

#include "engine/Doubler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using virelune::Doubler;
using virelune::DriveType;

namespace
{
constexpr double rate = 48000.0;
constexpr DriveType curves[3] { DriveType::Overdrive, DriveType::Tube, DriveType::Tape };

class Drive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = std::make_unique<Doubler>();
        engine->prepare (rate);
    }

    float makeupAfterOneSample (float amount, DriveType type)
    {
        Doubler::DriveState state;
        engine->driveProcess (state, 0.1f, amount, type);
        return engine->makeupGain;
    }

    std::unique_ptr<Doubler> engine;
};

TEST_F (Drive, MakeupGainsMatchTheTable)
{
    const float amounts[4] { 0.0f, 0.25f, 0.5f, 1.0f };
    const double expected[3][4] {
        { 1.0100, 0.3757, 0.1864, 0.1495 }, // Overdrive
        { 1.1004, 0.4209, 0.1950, 0.1497 }, // Tube
        { 1.0241, 0.4078, 0.2234, 0.1661 }, // Tape
    };

    for (int c = 0; c < 3; ++c)
        for (int a = 0; a < 4; ++a)
        {
            // A fresh engine each time, so that nothing is served from the cache.
            auto fresh = std::make_unique<Doubler>();
            fresh->prepare (rate);
            Doubler::DriveState state;
            fresh->driveProcess (state, 0.1f, amounts[a], curves[c]);
            EXPECT_NEAR (fresh->makeupGain, expected[c][a], 5e-5) << "curve " << c << ", amount " << amounts[a];
        }
}

// The make-up gain is cached: a new curve, or an amount at least 0.004 away from the
// one it was worked out for, is what makes it be computed again.
TEST_F (Drive, MakeupIsCachedPerCurveAndAmount)
{
    const float atHalf = makeupAfterOneSample (0.5f, DriveType::Tube);
    EXPECT_EQ (engine->makeupAmount, 0.5f);

    makeupAfterOneSample (0.503f, DriveType::Tube);
    EXPECT_EQ (engine->makeupAmount, 0.5f) << "a small move reuses the cached gain";
    EXPECT_EQ (engine->makeupGain, atHalf);

    makeupAfterOneSample (0.505f, DriveType::Tube);
    EXPECT_EQ (engine->makeupAmount, 0.505f);
    EXPECT_NE (engine->makeupGain, atHalf);

    makeupAfterOneSample (0.505f, DriveType::Tape);
    EXPECT_EQ (engine->makeupType, (int) DriveType::Tape) << "a new curve always recomputes";
}

class DriveCurve : public ::testing::TestWithParam<DriveType> {};

TEST_P (DriveCurve, ConstantInputSettlesToZero)
{
    auto engine = std::make_unique<Doubler>();
    engine->prepare (rate);
    for (float level : { 0.3f, -0.8f })
    {
        Doubler::DriveState state;
        float y = 1.0f;
        for (int i = 0; i < 48000; ++i)
            y = engine->driveProcess (state, level, 0.7f, GetParam());
        EXPECT_LT (std::abs (y), 1e-5f) << level;
    }
}

// Equal consecutive shaper inputs (silence, a held value) take the midpoint branch:
// no division by their zero difference.
TEST_P (DriveCurve, RepeatedEqualInputsStayFinite)
{
    auto engine = std::make_unique<Doubler>();
    engine->prepare (rate);
    Doubler::DriveState state;
    std::vector<float> out;
    for (float x : { 0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.50001f, 0.50001f, -0.2f, -0.2f })
        for (int repeat = 0; repeat < 50; ++repeat)
            out.push_back (engine->driveProcess (state, x, 1.0f, GetParam()));
    EXPECT_TRUE (testanalysis::allFinite (out));
    EXPECT_EQ (out[0], 0.0f) << "silence in, silence out";
}

// Tube answers with its one-pole post filter, the other curves with the two-pole one.
TEST_P (DriveCurve, ReturnsItsPostFilter)
{
    auto engine = std::make_unique<Doubler>();
    engine->prepare (rate);
    Doubler::DriveState state;
    for (float x : testsignals::sine (700.0, rate, 200, 0.4f))
    {
        const float y = engine->driveProcess (state, x, 0.4f, GetParam());
        ASSERT_EQ (y, GetParam() == DriveType::Tube ? state.post1 : state.post2);
    }
    EXPECT_NE (state.post1, state.post2);
}

INSTANTIATE_TEST_SUITE_P (Curves, DriveCurve, ::testing::ValuesIn (curves));

// The make-up keeps the RMS of a moderate signal whatever the amount (Tube drives the
// input itself, with no pre-filter shaping, so its level shows this directly).
TEST_F (Drive, TubeKeepsAModerateSineAtItsLevel)
{
    const auto tone = testsignals::sine (1000.0, rate, 24000, 0.2f);
    const double inputDb = testanalysis::rmsDb (tone, 12000);
    for (float amount : { 0.1f, 0.5f, 1.0f })
    {
        Doubler::DriveState state;
        std::vector<float> out;
        for (float x : tone)
            out.push_back (engine->driveProcess (state, x, amount, DriveType::Tube));
        EXPECT_NEAR (testanalysis::rmsDb (out, 12000), inputDb, 0.5) << amount;
    }
}

// The bus runs the stage only while the drive is set or still fading out; while it
// rests the bus passes unchanged and the drive states stand still.
TEST_F (Drive, BusEngagesTheStageOnlyWhileDriven)
{
    virelune::Parameters p;
    p.drive = 0.0f;
    engine->setParameters (p);
    engine->reset (0);
    const auto targets = engine->blockTargets (1);

    float left = 0.3f, right = -0.2f;
    engine->processBus (targets, left, right);
    EXPECT_EQ (left, 0.3f);
    EXPECT_EQ (right, -0.2f);
    EXPECT_EQ (engine->driveLeft.last, 0.0f);

    p.drive = 0.01f;
    engine->setParameters (p);
    left = 0.3f;
    right = -0.2f;
    engine->processBus (targets, left, right);
    EXPECT_NE (engine->driveLeft.last, 0.0f) << "drive above 0 engages the stage at once";
    EXPECT_NE (engine->driveRight.last, 0.0f);
    EXPECT_LT (engine->driveAmount, 0.002f) << "while the amount is still gliding in";

    p.drive = 0.0f;
    engine->setParameters (p);
    for (int i = 0; i < 48000; ++i)
    {
        left = 0.3f;
        right = -0.2f;
        engine->processBus (targets, left, right);
    }
    const auto rested = engine->driveLeft;
    left = 0.3f;
    engine->processBus (targets, left, right);
    EXPECT_EQ (left, 0.3f);
    EXPECT_EQ (engine->driveLeft.last, rested.last);
}

// A NaN reaching the bus (from a stage upstream) is dropped before it can lodge in
// the drive or filter states: the next samples are driven normally.
TEST_F (Drive, NonFiniteBusSampleDoesNotStickInTheStates)
{
    virelune::Parameters p;
    p.drive = 0.6f;
    p.eqgain = 6.0f;
    engine->setParameters (p);
    engine->reset (0);
    const auto targets = engine->blockTargets (1);

    float left = std::nanf (""), right = INFINITY;
    engine->processBus (targets, left, right);
    EXPECT_TRUE (std::isfinite (left) && std::isfinite (right));

    std::vector<float> out;
    for (float x : testsignals::sine (500.0, rate, 4800, 0.3f))
    {
        left = right = x;
        engine->processBus (targets, left, right);
        out.push_back (left);
    }
    EXPECT_TRUE (testanalysis::allFinite (out));
    EXPECT_GT (testanalysis::peak (out, 2400), 0.05);
}
} // namespace
