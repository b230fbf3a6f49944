/*
 * Measures float signals so that tests can compare them by delay, error and level. The level
 * functions treat a negative end as the end of the signal and give 0 for an empty stretch, which
 * the dB forms turn into a very low finite number. Sums run in double, so long stretches keep
 * their precision.
 */
#include "support/Analysis.h"

#include <algorithm>
#include <cmath>

namespace testanalysis
{

namespace
{
int endOf (const std::vector<float>& x, int to)
{
    return to < 0 ? (int) x.size() : std::min (to, (int) x.size());
}
} // namespace

int bestLagIn (const std::vector<float>& a, const std::vector<float>& b, int minLag, int maxLag, int from, int to)
{
    to = std::min (to, (int) b.size());
    int best = minLag;
    // Starts below any real score, so a lag wins even if all correlations are negative. On a tie
    // the smallest lag stays, and an empty stretch gives minLag.
    double bestScore = -1e300;
    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        double score = 0.0;
        for (int i = std::max (from, lag); i < to; ++i)
            if (i - lag < (int) a.size())
                score += (double) b[(std::size_t) i] * a[(std::size_t) (i - lag)];
        if (score > bestScore)
        {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

double residual (const std::vector<float>& a, const std::vector<float>& b, int delay, int from)
{
    double worst = 0.0;
    for (int i = std::max (from, delay); i < (int) b.size(); ++i)
    {
        const int j = i - delay;
        // Samples past the end of a count as silence, so a longer tail in b shows up as error.
        const double reference = j < (int) a.size() ? a[(std::size_t) j] : 0.0;
        worst = std::max (worst, std::abs ((double) b[(std::size_t) i] - reference));
    }
    return worst;
}

double rms (const std::vector<float>& x, int from, int to)
{
    const int end = endOf (x, to);
    double sum = 0.0;
    for (int i = from; i < end; ++i)
        sum += (double) x[(std::size_t) i] * x[(std::size_t) i];
    return end > from ? std::sqrt (sum / (end - from)) : 0.0;
}

double rmsDb (const std::vector<float>& x, int from, int to)
{
    // The tiny offset keeps the logarithm finite: pure silence reads -600 dB.
    return 20.0 * std::log10 (rms (x, from, to) + 1e-30);
}

double peak (const std::vector<float>& x, int from, int to)
{
    const int end = endOf (x, to);
    double p = 0.0;
    for (int i = from; i < end; ++i)
        p = std::max (p, (double) std::abs (x[(std::size_t) i]));
    return p;
}

bool allFinite (const std::vector<float>& x)
{
    return std::all_of (x.begin(), x.end(), [] (float v) { return std::isfinite (v); });
}

double toneLevelDb (const std::vector<float>& x, double hz, double sampleRate, int from, int length)
{
    constexpr double twoPi = 6.283185307179586;
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (twoPi * i / length);
        // The caller must keep from + length within x, as nothing is clamped here.
        const double v = x[(std::size_t) (from + i)] * w;
        re += v * std::cos (twoPi * hz * i / sampleRate);
        im -= v * std::sin (twoPi * hz * i / sampleRate);
        windowSum += w;
    }
    // Dividing by the window's sum and doubling recovers the amplitude, so a sine of amplitude 1
    // reads about 0 dB.
    return 20.0 * std::log10 (2.0 * std::sqrt (re * re + im * im) / windowSum + 1e-30);
}

} // namespace testanalysis
