// The lag search against the plain formula, lag by lag: d(tau) summed over the stretch
// centred on the window, the normalisation's running sum in order of tau, the first dip
// below 0.12 walked down to its minimum, else the deepest lag if it is below 0.2. The
// engine sums many lags side by side and works them out only as far as the search reads;
// every value it reads and the lag it picks must still be the plain ones, to the bit.
#include "support/Signals.h"

#include "engine/Doubler.h"
#include "engine/MathConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

using virelune::Doubler;

namespace
{
constexpr int windowSize = 1024;

struct PlainSearch
{
    std::vector<float> cmnd;
    int lag = 0;
};

PlainSearch plainSearch (const std::vector<float>& x, int minLag, int maxLag)
{
    const int span = windowSize - maxLag;
    std::vector<float> d ((std::size_t) maxLag + 1, 0.0f);
    for (int tau = 1; tau <= maxLag; ++tau)
    {
        const int parity = tau % 2 == 1 ? 1 : 2;
        const int m = (tau - parity) / 2;
        const int p0 = (maxLag - parity) / 2;
        float sum = 0.0f;
        for (int j = 0; j < span; ++j)
        {
            const float diff = x[(std::size_t) (p0 - m + j)] - x[(std::size_t) (p0 + parity + m + j)];
            sum += diff * diff;
        }
        d[(std::size_t) tau] = sum;
    }

    PlainSearch out;
    out.cmnd.assign ((std::size_t) maxLag + 1, 1.0f);
    double running = 0.0;
    for (int tau = 1; tau <= maxLag; ++tau)
    {
        running += d[(std::size_t) tau];
        out.cmnd[(std::size_t) tau] = running > 0.0 ? (float) ((double) (d[(std::size_t) tau] * (float) tau) / running)
                                                   : 1.0f;
    }

    const auto& c = out.cmnd;
    for (int tau = minLag; tau <= maxLag; ++tau)
    {
        if (c[(std::size_t) tau] < 0.12f)
        {
            out.lag = tau;
            while (out.lag < maxLag && c[(std::size_t) out.lag] > c[(std::size_t) out.lag + 1])
                ++out.lag;
            return out;
        }
    }
    int best = minLag;
    for (int tau = minLag + 1; tau <= maxLag; ++tau)
        if (c[(std::size_t) tau] < c[(std::size_t) best])
            best = tau;
    out.lag = c[(std::size_t) best] < 0.2f ? best : 0;
    return out;
}

// Windows at the tracker's decimated rate of about 24 kHz.
std::vector<float> periodic (double period, double amplitude)
{
    std::vector<float> x (windowSize);
    for (int i = 0; i < windowSize; ++i)
        x[(std::size_t) i] = (float) (amplitude * (std::sin (virelune::twoPi * i / period)
                                                   + 0.4 * std::sin (2.0 * virelune::twoPi * i / period + 0.3)));
    return x;
}

std::vector<float> noise (unsigned seed)
{
    std::mt19937 random (seed);
    std::normal_distribution<float> normal (0.0f, 0.2f);
    std::vector<float> x (windowSize);
    for (auto& v : x)
        v = normal (random);
    return x;
}

// Every other sample of the speech recordings from `offset` on; empty without them.
std::vector<float> speech (std::size_t offset)
{
    static const auto recorded = testsignals::realSpeech();
    if (recorded.size() < offset + 2 * windowSize)
        return {};
    std::vector<float> x (windowSize);
    for (std::size_t i = 0; i < windowSize; ++i)
        x[i] = recorded[offset + 2 * i];
    return x;
}

struct SearchCase
{
    const char* name;
    std::function<std::vector<float>()> window;
};

void PrintTo (const SearchCase& c, std::ostream* os) { *os << c.name; }

class LagSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P (LagSearch, ReadsThePlainValuesAndPicksThePlainLag)
{
    const auto x = GetParam().window();
    if (x.empty())
        GTEST_SKIP() << "the speech recordings are not installed";

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto engine = std::make_unique<Doubler>();
        engine->prepare (rate);
        const auto plain = plainSearch (x, engine->minLag, engine->maxLag);

        std::copy (x.begin(), x.end(), engine->yinWindow.begin());
        EXPECT_EQ (engine->searchLag(), plain.lag) << "at " << rate;
        // What the search has read so far, then the rest as the octave checks would read it.
        for (int tau = 1; tau <= engine->maxLag; ++tau)
            ASSERT_EQ (engine->cmndAt (tau), plain.cmnd[(std::size_t) tau]) << "lag " << tau << " at " << rate;
    }
}

INSTANTIATE_TEST_SUITE_P (Windows, LagSearch, ::testing::Values (
    SearchCase { "period of 100 samples, dip in the first block", [] { return periodic (100.0, 0.5); } },
    SearchCase { "period of 200.5 samples, second block", [] { return periodic (200.5, 0.5); } },
    SearchCase { "period of 300.25 samples, third block", [] { return periodic (300.25, 0.5); } },
    SearchCase { "white noise, no dip", [] { return noise (7); } },
    SearchCase { "silence", [] { return std::vector<float> (windowSize, 0.0f); } },
    SearchCase { "speech, voiced", [] { return speech (24000); } },
    SearchCase { "speech, further on", [] { return speech (61000); } },
    SearchCase { "speech, later", [] { return speech (150000); } }));

} // namespace
