/*
 * Computes a median harmonics-to-noise ratio in dB by summing every lag directly. The signal is
 * averaged down to about 12 kHz and cut into half-overlapping 40 ms frames, and each frame is
 * correlated with the samples at lags for 70 to 500 Hz. Too little signal, or fewer than three
 * usable frames, gives 0.
 */
#include "learn/analysis/PurityReference.h"

#include <algorithm>
#include <cmath>

namespace testpurity
{

double harmonicityByDefinition (const std::vector<float>& x, double sampleRate)
{
    const std::size_t n = x.size();
    if (n < 4097)
        return 0.0;

    // Means of groups of `factor` samples, to about 12 kHz.
    const long factor = std::max (1L, std::lround (sampleRate / 12000.0));
    const double rate = sampleRate / (double) factor;
    std::vector<double> d (n / (std::size_t) factor);
    for (std::size_t j = 0; j < d.size(); ++j)
    {
        double sum = 0.0;
        for (long i = 0; i < factor; ++i)
            sum += x[j * (std::size_t) factor + (std::size_t) i];
        d[j] = sum / (double) factor;
    }

    // At 48000 Hz the factor is 4 and the rate 12000, so a frame has 480 samples and the lags run
    // from 24 to 170.
    const auto g = (std::size_t) (int) (0.04 * rate);
    const int minLag = (int) (rate / 500.0);
    const int maxLag = (int) (rate / 70.0);
    if (2 * g >= d.size())
        return 0.0;

    std::vector<std::pair<double, double>> periodic; // frame energy, HNR in dB
    double loudest = 0.0;
    for (std::size_t s = 0;; s += g / 2)
    {
        double frameEnergy = 0.0;
        for (std::size_t i = 0; i < g; ++i)
            frameEnergy += d[s + i] * d[s + i];

        if (frameEnergy > 0.0)
        {
            loudest = std::max (loudest, frameEnergy);
            double best = 0.0;
            for (int k = minLag; k < maxLag; ++k)
            {
                double product = 0.0, laggedEnergy = 0.0;
                for (std::size_t i = 0; i < g; ++i)
                {
                    product += d[s + i] * d[s + (std::size_t) k + i];
                    laggedEnergy += d[s + (std::size_t) k + i] * d[s + (std::size_t) k + i];
                }
                // The tiny term keeps the root above zero when the lagged stretch is silent.
                best = std::max (best, product / std::sqrt (frameEnergy * laggedEnergy + 1e-20));
            }
            if (best >= 0.8)
            {
                // The cap avoids a division by zero and limits a frame to about 40 dB; the floor
                // of 0.8 corresponds to about 6 dB.
                const double rho = std::min (best, 0.9999);
                periodic.emplace_back (frameEnergy, 10.0 * std::log10 (rho / (1.0 - rho)));
            }
        }

        // The next frame starts g / 2 later and reads less than 2 * g samples, as every lag is
        // shorter than a frame.
        if (! (s + 2 * g + g / 2 < d.size()))
            break;
    }

    std::vector<double> values;
    // Filtered only now, because the loudest frame is not known until all have been seen.
    for (const auto& [energy, hnr] : periodic)
        if (energy > 1e-4 * loudest)
            values.push_back (hnr);
    if (values.size() < 3)
        return 0.0;
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace testpurity
