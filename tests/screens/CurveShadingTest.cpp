// The shading of a column: the vector widening of the samples' intervals gives, to the
// bit, what the loop over the samples one by one gives, for every way a side can meet a
// sample's vertical line.
#include "screens/CurveShading.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
using curves::Point;

// Compared as integers, the two zeros differ and a NaN equals its own copy, neither of which holds
// for a float comparison. The memcpy reads the representation without breaking the aliasing rules.
juce::uint32 bitsOf (float v)
{
    juce::uint32 bits;
    std::memcpy (&bits, &v, sizeof (bits));
    return bits;
}
} // namespace

// The one-by-one loop is the only reference: no case states the interval it should end with, so a
// mistake common to both ways would pass.
TEST (CurveShading, VectorWideningGivesWhatTheLoopGives)
{
    // Together these make an empty interval, its top beyond its bottom: any ordinary crossing is
    // less than the one and greater than the other, so the first one met sets both ends.
    constexpr float none = std::numeric_limits<float>::max(), below = std::numeric_limits<float>::lowest();
    // The samples of column 10: x 10.125, 10.375, 10.625 and 10.875.
    const float xs[4] = { 10.125f, 10.375f, 10.625f, 10.875f };
    struct Case
    {
        const char* name;
        std::vector<Point> corners;
        float top, bottom; // each sample's interval before
    };
    // The quarter and eighth fractions are exact in binary, so those corners meet the samples'
    // lines with no rounding. The steep side ends at x 10.001, short of the first sample at
    // 10.125; carried on to there it would give a y near a million.
    const Case cases[] = {
        { "a sloped segment across the column", { { 8.3f, 10.1f }, { 12.7f, 13.9f }, { 12.2f, 15.3f }, { 7.8f, 11.5f } }, none, below },
        { "a wedge with its tip in the column", { { 10.5f, 20.0f }, { 9.1f, 21.3f }, { 10.49f, 23.7f }, { 11.9f, 21.3f } }, none, below },
        { "corners on the samples' lines", { { 10.125f, 4.0f }, { 10.625f, 2.5f }, { 10.875f, 6.0f } }, none, below },
        { "a vertical side between samples", { { 10.5f, 1.0f }, { 10.5f, 9.0f }, { 11.5f, 9.0f }, { 11.5f, 1.0f } }, none, below },
        { "left of every sample", { { 2.0f, 1.0f }, { 10.1f, 3.0f }, { 4.0f, 8.0f } }, none, below },
        { "inside intervals already wider", { { 9.0f, 5.0f }, { 12.0f, 5.5f }, { 12.0f, 6.5f }, { 9.0f, 6.0f } }, 1.0f, 30.0f },
        { "beside intervals already there", { { 9.0f, 50.0f }, { 12.0f, 52.0f }, { 12.0f, 53.0f }, { 9.0f, 51.0f } }, 1.0f, 3.0f },
        { "a steep side", { { 10.0f, -4000.0f }, { 10.001f, 4000.0f }, { 11.0f, 4000.0f } }, none, below },
        { "a side level with a sample's interval", { { 9.0f, 7.0f }, { 12.0f, 7.0f }, { 12.0f, 9.0f }, { 9.0f, 9.0f } }, 7.0f, 9.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto sides = curves::sidesOf (c.corners.data(), (int) c.corners.size());
        float vectorTops[4], vectorBottoms[4], loopTops[4], loopBottoms[4];
        for (int s = 0; s < 4; ++s)
        {
            // The widening works in place, so both ways need their own arrays with equal starting
            // values.
            vectorTops[s] = loopTops[s] = c.top;
            vectorBottoms[s] = loopBottoms[s] = c.bottom;
        }
        curves::widenHulls (sides, xs, 4, vectorTops, vectorBottoms);
        curves::widenHullsOneByOne (sides, xs, 4, loopTops, loopBottoms);
        for (int s = 0; s < 4; ++s)
        {
            EXPECT_EQ (bitsOf (vectorTops[s]), bitsOf (loopTops[s])) << "sample " << s << ": " << vectorTops[s] << " " << loopTops[s];
            EXPECT_EQ (bitsOf (vectorBottoms[s]), bitsOf (loopBottoms[s])) << "sample " << s << ": " << vectorBottoms[s] << " " << loopBottoms[s];
        }
    }
}
