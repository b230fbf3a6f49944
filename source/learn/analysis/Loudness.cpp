#include "learn/analysis/Analysis.h"
#include "learn/analysis/Measures.h"

#include <algorithm>
#include <cmath>

// Integrated loudness after ITU-R BS.1770: K-weighting, 400 ms blocks every 100 ms,
// an absolute gate at -70 LUFS and a relative one 10 LU below the ungated level.
namespace virelune::learn
{

namespace
{
constexpr double silence = -70.0;

struct KWeighting
{
    mic::Biquad shelf, highPass;

    explicit KWeighting (double fs) noexcept
    {
        // The +4 dB high shelf of the head's response, about 1682 Hz.
        {
            const double K = std::tan (5284.078578647628 / fs);
            const double Vh = 1.5848647011308556, Vb = 1.2587209302325617, Q = 0.7071752369554196;
            const double a0 = 1.0 + K / Q + K * K;
            shelf.setCoefficients ({ (Vh + Vb * K / Q + K * K) / a0, 2.0 * (K * K - Vh) / a0,
                                     (Vh - Vb * K / Q + K * K) / a0, 2.0 * (K * K - 1.0) / a0,
                                     (1.0 - K / Q + K * K) / a0 });
        }
        // The high-pass at about 38 Hz. Its numerator stays 1, -2, 1 as the standard
        // gives it: only the denominator is normalised, else a 1 kHz sine would read
        // 0.05 dB low.
        {
            const double K = std::tan (119.8061151453059 / fs);
            const double Q = 0.5003270373238773;
            const double a0 = 1.0 + K / Q + K * K;
            highPass.setCoefficients ({ 1.0, -2.0, 1.0, 2.0 * (K * K - 1.0) / a0, (1.0 - K / Q + K * K) / a0 });
        }
    }

    double process (float x) noexcept { return highPass.process (shelf.process (x)); }
};

double toLufs (double power) noexcept
{
    return 10.0 * std::log10 (power + 1e-20) - 0.691;
}
} // namespace

double lufs (const float* left, const float* right, unsigned long n, double sampleRate,
             const std::atomic<bool>* cancel)
{
    if (n < 4 || left == nullptr || ! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return silence;

    const auto blockLength = (std::size_t) (0.4 * sampleRate);
    const auto blockHop = (std::size_t) (0.1 * sampleRate);
    if (blockHop == 0 || n < blockLength)
        return silence;
    const std::size_t blocks = (n - blockLength) / blockHop + 1;

    // Blocks start every hop and end a block length later. The weighted power is summed
    // between consecutive starts and ends as it is filtered, and each block adds up
    // the pieces it spans, so no filtered copy of the signal is kept.
    std::vector<std::size_t> edges;
    edges.reserve (2 * blocks);
    for (std::size_t j = 0; j < blocks; ++j)
    {
        edges.push_back (j * blockHop);
        edges.push_back (j * blockHop + blockLength);
    }
    std::sort (edges.begin(), edges.end());
    edges.erase (std::unique (edges.begin(), edges.end()), edges.end());
    std::vector<double> pieces (edges.size(), 0.0); // pieces[i]: from edges[i] to edges[i + 1]

    KWeighting weightLeft (sampleRate), weightRight (sampleRate);
    const bool sameChannels = right == left;
    const std::size_t cancelStride = 64 * blockHop;
    const std::size_t end = edges.back();
    std::size_t piece = 0;
    for (std::size_t t = 0; t < end; ++t)
    {
        if (t % cancelStride == 0 && isCancelled (cancel))
            return silence;
        if (t == edges[piece + 1])
            ++piece;

        const double l = weightLeft.process (left[t]);
        if (right == nullptr)
            pieces[piece] += l * l;
        else if (sameChannels)
            pieces[piece] += 2.0 * (l * l);
        else
        {
            const double r = weightRight.process (right[t]);
            pieces[piece] += l * l + r * r;
        }
    }
    if (isCancelled (cancel))
        return silence;

    std::vector<double> power (blocks);
    for (std::size_t j = 0; j < blocks; ++j)
    {
        const auto first = (std::size_t) (std::lower_bound (edges.begin(), edges.end(), j * blockHop) - edges.begin());
        double energy = 0.0;
        for (std::size_t i = first; edges[i] < j * blockHop + blockLength; ++i)
            energy += pieces[i];
        power[j] = energy / (double) blockLength;
    }

    double sum = 0.0;
    std::size_t count = 0;
    for (double p : power)
    {
        if (toLufs (p) > silence)
        {
            sum += p;
            ++count;
        }
    }
    if (count == 0)
        return silence;

    const double ungated = toLufs (sum / (double) count);
    double gatedSum = 0.0;
    std::size_t gatedCount = 0;
    for (double p : power)
    {
        const double l = toLufs (p);
        if (l > silence && l > ungated - 10.0)
        {
            gatedSum += p;
            ++gatedCount;
        }
    }
    return gatedCount > 0 ? toLufs (gatedSum / (double) gatedCount) : ungated;
}

} // namespace virelune::learn
