// Integrated loudness against the figures of ITU-R BS.1770 for known signals.
#include "learn/analysis/Analysis.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
constexpr double rate = 48000.0;
constexpr int second = 48000;

std::vector<float> joined (std::vector<float> a, const std::vector<float>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

struct LoudnessCase
{
    const char* what;
    std::function<std::vector<float>()> make;
    bool stereo;    // the same signal on both channels
    bool cancelled; // the cancel flag raised from the start
    double lufs;
};

void PrintTo (const LoudnessCase& c, std::ostream* os) { *os << c.what; }

class Loudness : public ::testing::TestWithParam<LoudnessCase> {};

TEST_P (Loudness, ReadsTheStandardsFigure)
{
    const auto& c = GetParam();
    const auto x = c.make();
    const std::atomic<bool> cancel { c.cancelled };
    const double measured = virelune::learn::lufs (x.data(), c.stereo ? x.data() : nullptr, (unsigned long) x.size(),
                                                   rate, &cancel);
    EXPECT_NEAR (measured, c.lufs, 0.01);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, Loudness,
    ::testing::Values (
        // The high-pass keeps the standard's numerator: dividing it too reads -3.05.
        LoudnessCase { "full-scale 1 kHz sine, 1 s", [] { return testsignals::sine (1000.0, rate, second); }, false, false, -3.00 },
        LoudnessCase { "1 kHz sine at 0.1, 10 s", [] { return testsignals::sine (1000.0, rate, 10 * second, 0.1f); }, false, false, -23.00 },
        // The quiet half falls under the relative gate; only the blocks that straddle
        // the step pull the level down.
        LoudnessCase { "10 s at 0.1 then 10 s at 0.01",
                       [] { return joined (testsignals::sine (1000.0, rate, 10 * second, 0.1f),
                                           testsignals::sine (1000.0, rate, 10 * second, 0.01f)); },
                       false, false, -23.07 },
        LoudnessCase { "the same sine on both channels counts twice",
                       [] { return testsignals::sine (1000.0, rate, 10 * second, 0.1f); }, true, false, -19.99 },
        LoudnessCase { "silence", [] { return std::vector<float> (10 * second, 0.0f); }, false, false, -70.0 },
        LoudnessCase { "shorter than one block", [] { return testsignals::sine (1000.0, rate, 19199); }, false, false, -70.0 },
        LoudnessCase { "cancelled", [] { return testsignals::sine (1000.0, rate, second); }, false, true, -70.0 }));

} // namespace
