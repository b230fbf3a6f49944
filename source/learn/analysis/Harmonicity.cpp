#include "learn/analysis/Analysis.h"
#include "learn/analysis/Measures.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Harmonics-to-noise ratio: the normalised autocorrelation peak rho of 40 ms frames
// gives 10 log10 (rho / (1 - rho)); the upper median over the periodic frames.
namespace virelune::learn
{

namespace
{
// A lagged window's energy taken as the difference of two running sums is trusted when
// it is at least this share of the larger sum: with under a thousand terms in the sums,
// its relative error then stays within a few parts in 1e10.
constexpr double reliableShare = 1e-3;
} // namespace

double harmonicityOf (const float* x, std::size_t n, double sampleRate, const std::atomic<bool>* cancel)
{
    if (n < 4097 || ! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return 0.0;

    const auto d = decimate (x, n, sampleRate);
    const auto length = d.samples.size();
    const int frame = (int) (0.04 * d.rate);
    const int minLag = (int) (d.rate / 500.0);
    const int maxLag = (int) (d.rate / 70.0);
    if (frame < 2 || 2 * (std::size_t) frame >= length)
        return 0.0;

    const auto g = (std::size_t) frame;
    const std::size_t step = g / 2;
    std::vector<double> energy;
    std::vector<std::pair<double, double>> periodic; // (frame energy, HNR in dB)
    double loudest = 0.0;

    std::size_t index = 0;
    for (std::size_t start = 0;; start += step, ++index)
    {
        if (index % 64 == 0 && isCancelled (cancel))
            return 0.0;

        const double* s = d.samples.data() + start;
        const double frameEnergy = dot (s, s, g);
        if (frameEnergy > 0.0)
        {
            loudest = std::max (loudest, frameEnergy);
            if (minLag < maxLag)
            {
                // Running sums of squares from the frame's start, for the lagged energies.
                const std::size_t span = g + (std::size_t) maxLag;
                energy.assign (span + 1, 0.0);
                for (std::size_t i = 0; i < span; ++i)
                    energy[i + 1] = energy[i] + s[i] * s[i];

                double best = 0.0;
                for (int k = minLag; k < maxLag; ++k)
                {
                    const auto lag = (std::size_t) k;
                    const double total = energy[lag + g];
                    double lagged = total - energy[lag];
                    // The difference carries the rounding of the whole running total, a
                    // few hundred ulps of it at most. A window far quieter than what comes
                    // before it (a voice cut almost to silence) is summed afresh.
                    if (lagged < reliableShare * total)
                        lagged = dot (s + lag, s + lag, g);
                    best = std::max (best, dot (s, s + lag, g) / std::sqrt (frameEnergy * lagged + 1e-20));
                }
                if (best >= 0.8)
                {
                    const double rho = std::min (best, 0.9999);
                    periodic.emplace_back (frameEnergy, 10.0 * std::log10 (rho / (1.0 - rho)));
                }
            }
        }

        if (! (start + 2 * g + step < length))
            break;
    }

    std::vector<double> values;
    for (const auto& [frameEnergy, hnr] : periodic)
        if (frameEnergy > 1e-4 * loudest)
            values.push_back (hnr);
    if (values.size() < 3)
        return 0.0;

    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

double harmonicity (const std::vector<float>& x, unsigned long count, double sampleRate,
                    const std::atomic<bool>* cancel)
{
    return harmonicityOf (x.data(), std::min<std::size_t> (count, x.size()), sampleRate, cancel);
}

} // namespace virelune::learn
