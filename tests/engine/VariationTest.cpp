// The deterministic drift of the doubles: hash helpers, value noise, variationAt and
// the tone offset.
#include "engine/Doubler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

using virelune::Doubler;

namespace
{
constexpr double rate = 48000.0;

// With the record's defaults, take 1, time in samples at 48 kHz.
TEST (VariationWorkedValues, MatchTheReference)
{
    EXPECT_EQ (virelune::takeHash (1), 0xe3b9f39fd82d4616ull);
    EXPECT_EQ (virelune::voiceHash (1, 0), 0xe3b8f39fd82d4616ull);
    EXPECT_EQ (virelune::voiceHash (1, 1), 0xe3bbf39fd82d4616ull);

    const auto h = virelune::voiceHash (1, 0);
    EXPECT_NEAR (virelune::hashSigned (h ^ virelune::hashTag (0x08)), -0.31825f, 1e-5f);
    EXPECT_NEAR (virelune::hashSigned (h ^ virelune::hashTag (0x09)), 0.55243f, 1e-5f);
    EXPECT_NEAR (virelune::hashSigned (h ^ virelune::hashTag (0x0a)), -0.63217f, 1e-5f);
    EXPECT_NEAR (virelune::valueNoise (h, virelune::hashTag (0x01), rate / 26400.0), 0.26190f, 1e-5f)
        << "timing lattice at one second: the timing period is 26400 samples";

    struct Case
    {
        int voice;
        double t;
        double timing;
        float pitch, formant, dynamics;
        bool hasFormantAndDynamics;
    };
    const Case cases[] {
        { 0, 48000.0, 205.2, 4.431f, -0.1694f, 0.822f, true },
        { 1, 48000.0, -567.5, 4.915f, 0.2641f, -0.172f, true },
        { 0, 0.0, -679.1, -5.114f, 0.0f, 0.0f, false },
    };
    const virelune::Parameters defaults;
    for (const auto& c : cases)
    {
        const auto v = Doubler::variationAt (defaults, 1, c.voice, c.t, rate);
        SCOPED_TRACE (testing::Message() << "double " << c.voice + 1 << " at " << c.t);
        EXPECT_NEAR (v.timing, c.timing, 0.06);
        EXPECT_NEAR (v.pitch, c.pitch, 6e-4f);
        if (c.hasFormantAndDynamics)
        {
            EXPECT_NEAR (v.formant, c.formant, 6e-5f);
            EXPECT_NEAR (v.dynamics, c.dynamics, 6e-4f);
        }
    }

    EXPECT_NEAR (virelune::toneOffset (1, 0, 1.0f), -0.6031f, 1e-4f);
    EXPECT_NEAR (virelune::toneOffset (1, 1, 1.0f), -0.6664f, 1e-4f);
    EXPECT_EQ (virelune::toneOffset (1, 0, 0.0f), 0.0f);
}

// The take seed of take -17 is the bare SplitMix64 increment, so the hash must be the
// well-known first output of SplitMix64 from state 0. Takes far from 1..12 hash as
// their 64-bit two's-complement values would, with the products taken modulo 2^64;
// the values below were worked out in arbitrary-precision arithmetic, so a negative
// take that entered as an unsigned 32-bit value, or a seed summed in int arithmetic that overflowed, fails.
TEST (VariationHash, IsSplitMix64)
{
    EXPECT_EQ (virelune::takeHash (-17), 0xe220a8397b1dcdafull);
    EXPECT_EQ (virelune::hashUnit (0), (float) 0xe220a8 / 16777216.0f);

    const std::pair<int, std::uint64_t> extremes[] { { std::numeric_limits<int>::max(), 0xc06f46b441217d6bull },
                                                     { std::numeric_limits<int>::min(), 0xb12706e053636a31ull },
                                                     { -1000000, 0x86e5d23b6639379full } };
    for (const auto& [take, hash] : extremes)
        EXPECT_EQ (virelune::takeHash (take), hash) << take;

    for (std::uint64_t x = 0; x < 4096; ++x)
    {
        const float u = virelune::hashUnit (x * 0x9e3779b97f4a7c15ull);
        ASSERT_GE (u, 0.0f);
        ASSERT_LT (u, 1.0f);
    }
}

// Value noise passes through the hash at every lattice point and moves between them
// without a step, for negative coordinates as for positive ones.
TEST (VariationNoise, HitsTheLatticeAndIsContinuous)
{
    const auto h = virelune::voiceHash (3, 1);
    const auto tag = virelune::hashTag (0x02);
    for (std::int64_t i = -40; i <= 40; ++i)
    {
        const float atPoint = virelune::valueNoise (h, tag, (double) i);
        ASSERT_EQ (atPoint, virelune::hashSigned (h ^ tag ^ (std::uint64_t) i)) << i;
        ASSERT_NEAR (virelune::valueNoise (h, tag, (double) i - 1e-7), atPoint, 1e-5f) << i;
        for (double f = 0.0; f < 1.0; f += 0.0625)
        {
            const float v = virelune::valueNoise (h, tag, (double) i + f);
            ASSERT_GE (v, -1.0f);
            ASSERT_LE (v, 1.0f);
        }
    }
}

// Depths bound the drift: timing within the Timing setting, pitch within 1.3 x Pitch,
// formant within 4 semitones, level within 1.1 x Dynamics; a depth of 0 gives exactly 0.
TEST (VariationDepths, BoundTheDrift)
{
    virelune::Parameters deep;
    deep.timing = 80.0f;
    deep.pitch = 100.0f;
    deep.formant = 1.0f;
    deep.dynamics = 6.0f;
    deep.looseness = 1.0f;

    virelune::Parameters none = deep;
    none.timing = none.pitch = none.formant = none.dynamics = 0.0f;

    float largestPitch = 0.0f, largestFormant = 0.0f;
    for (int take = 1; take <= 12; ++take)
        for (int voice = 0; voice < 2; ++voice)
            for (double t = -96000.0; t < 960000.0; t += 997.0)
            {
                const auto v = Doubler::variationAt (deep, take, voice, t, rate);
                ASSERT_LE (std::abs (v.timing), 80.0 * rate / 1000.0 * (1.0 + 1e-6));
                ASSERT_LE (std::abs (v.pitch), 130.0f + 1e-3f);
                ASSERT_LE (std::abs (v.formant), 4.0f);
                ASSERT_LE (std::abs (v.dynamics), 6.6f + 1e-4f);
                largestPitch = std::max (largestPitch, std::abs (v.pitch));
                largestFormant = std::max (largestFormant, std::abs (v.formant));

                const auto z = Doubler::variationAt (none, take, voice, t, rate);
                ASSERT_EQ (z.timing, 0.0);
                ASSERT_EQ (z.pitch, 0.0f);
                ASSERT_EQ (z.formant, 0.0f);
                ASSERT_EQ (z.dynamics, 0.0f);
            }
    EXPECT_GT (largestPitch, 80.0f) << "the depth is reached, not just bounded";
    EXPECT_GT (largestFormant, 3.0f);
}

// A pure function: any order of calls gives the same records, takes and doubles
// differ, and the curves are smooth enough to be a performance, not noise.
TEST (VariationDeterminism, SameInputsSameDrift)
{
    const virelune::Parameters p;
    const double times[] { -12345.5, 0.0, 48000.0, 7.5e6 };
    std::vector<virelune::Variation> first;
    for (double t : times)
        first.push_back (Doubler::variationAt (p, 4, 1, t, rate));
    for (int i = 3; i >= 0; --i)
    {
        Doubler::variationAt (p, 9, 0, times[i] * 3.0, rate);
        const auto again = Doubler::variationAt (p, 4, 1, times[i], rate);
        EXPECT_EQ (again.timing, first[(std::size_t) i].timing);
        EXPECT_EQ (again.pitch, first[(std::size_t) i].pitch);
        EXPECT_EQ (again.formant, first[(std::size_t) i].formant);
        EXPECT_EQ (again.dynamics, first[(std::size_t) i].dynamics);
    }

    int differing = 0;
    for (double t = 0.0; t < 480000.0; t += 4800.0)
    {
        const auto a = Doubler::variationAt (p, 1, 0, t, rate);
        const auto b = Doubler::variationAt (p, 2, 0, t, rate);
        const auto c = Doubler::variationAt (p, 1, 1, t, rate);
        differing += (a.timing != b.timing && a.pitch != b.pitch && a.timing != c.timing && a.pitch != c.pitch) ? 1 : 0;

        // One sample later the drift has barely moved (18 ms over a 0.55 s lattice).
        const auto next = Doubler::variationAt (p, 1, 0, t + 1.0, rate);
        ASSERT_NEAR (next.timing, a.timing, 0.1);
        ASSERT_NEAR (next.pitch, a.pitch, 0.01f);
    }
    EXPECT_EQ (differing, 100);
}
} // namespace
