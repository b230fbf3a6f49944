#include "support/PitchMeter.h"

#include <algorithm>
#include <cmath>

namespace testpitch
{

double pitchAt (const std::vector<float>& x, int start, const PitchMeter& meter)
{
    const int shortest = std::max (2, (int) std::floor (meter.sampleRate / meter.maxHz));
    const int longest = (int) std::ceil (meter.sampleRate / meter.minHz);
    const int n = meter.window;
    if (start < 0 || start + n + longest + 1 > (int) x.size())
        return 0.0;

    double energy = 0.0;
    for (int j = 0; j < n; ++j)
        energy += (double) x[(std::size_t) (start + j)] * x[(std::size_t) (start + j)];
    if (std::sqrt (energy / n) < meter.minRms)
        return 0.0;

    // nsdf[tau] = 2 r(tau) / (m(0) + m(tau)) over the same n samples at every lag, so
    // the measure is as sharp at long lags as at short ones.
    std::vector<double> nsdf ((std::size_t) longest + 2, 0.0);
    for (int tau = shortest - 1; tau <= longest + 1; ++tau)
    {
        double cross = 0.0, shifted = 0.0;
        for (int j = 0; j < n; ++j)
        {
            const double a = x[(std::size_t) (start + j)];
            const double b = x[(std::size_t) (start + j + tau)];
            cross += a * b;
            shifted += b * b;
        }
        nsdf[(std::size_t) tau] = 2.0 * cross / (energy + shifted + 1e-30);
    }

    // Local maxima, then the first one that comes close to the highest: the period,
    // not one of its multiples.
    double highest = 0.0;
    for (int tau = shortest; tau <= longest; ++tau)
        if (nsdf[(std::size_t) tau] > nsdf[(std::size_t) tau - 1] && nsdf[(std::size_t) tau] >= nsdf[(std::size_t) tau + 1])
            highest = std::max (highest, nsdf[(std::size_t) tau]);
    if (highest < meter.clarity)
        return 0.0;

    for (int tau = shortest; tau <= longest; ++tau)
    {
        const double a = nsdf[(std::size_t) tau - 1], b = nsdf[(std::size_t) tau], c = nsdf[(std::size_t) tau + 1];
        if (b > a && b >= c && b >= 0.9 * highest)
        {
            const double den = a - 2.0 * b + c;
            const double shift = std::abs (den) > 1e-12 ? std::clamp (0.5 * (a - c) / den, -0.5, 0.5) : 0.0;
            return meter.sampleRate / (tau + shift);
        }
    }
    return 0.0;
}

double centsBetween (double a, double b)
{
    return 1200.0 * std::log2 (b / a);
}

} // namespace testpitch
