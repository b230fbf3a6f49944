#include "learn/analysis/Measures.h"

#include <algorithm>
#include <cmath>

// Jitter and shimmer: pitch marks are the peaks of the band-limited voice, one per
// period, found by stepping a period at a time through each voiced run.
namespace virelune::learn
{

namespace
{
// Index of the largest sample in [from, to], the first of equal maxima; from when empty.
std::size_t largestIn (const std::vector<float>& f, std::size_t from, std::size_t to) noexcept
{
    std::size_t best = from;
    for (std::size_t i = from + 1; i <= to; ++i)
        if (f[i] > f[best])
            best = i;
    return best;
}

// The voice between 60 and 1500 Hz, where the fundamental's peaks stand clear; empty
// when cancelled.
std::vector<float> bandLimited (const float* x, std::size_t n, double sampleRate, const std::atomic<bool>* cancel)
{
    auto highPass = butterworth (3, std::min (0.45 * sampleRate, 60.0), sampleRate);
    auto lowPass = butterworth (4, std::min (0.45 * sampleRate, 1500.0), sampleRate);
    std::vector<float> f (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        if (i % 65536 == 0 && isCancelled (cancel))
            return {};
        f[i] = (float) lowPass.process (highPass.process (x[i]));
    }
    return f;
}

// The marks of the voiced run of frames [first, end), and their amplitudes.
void marksOfRun (const std::vector<float>& f, const Track& track, std::size_t first, std::size_t end,
                 std::vector<double>& marks, std::vector<double>& amplitudes)
{
    marks.clear();
    amplitudes.clear();
    const std::size_t n = f.size();
    if (n < 3)
        return;

    const auto hop = (std::size_t) track.hop;
    const std::size_t start = first * hop;
    const double runEnd = (double) (end * hop);

    // The starting peak, within the first period; it is not a mark itself.
    const double firstPeriod = track.period[first];
    const auto startEnd = (std::size_t) std::min ((double) n, std::ceil ((double) start + firstPeriod));
    double x = startEnd > start ? (double) largestIn (f, start, startEnd - 1) : (double) start;

    for (;;)
    {
        const std::size_t frame = std::min ((std::size_t) x / hop, track.frames() - 1);
        const double period = track.period[frame];
        if (! (period > 0.0) || x >= runEnd - 2.0 * period)
            break;

        const auto lo = (std::size_t) std::max (x + 0.7 * period, 1.0);
        const auto hi = (std::size_t) std::min (x + 1.3 * period, (double) n - 2.0);
        const std::size_t k = hi >= lo ? largestIn (f, lo, hi) : lo;
        if (k + 1 >= n)
            break;

        const double a = f[k - 1], b = f[k], c = f[k + 1];
        const double den = a - 2.0 * b + c;
        const double delta = std::abs (den) > 1e-12 ? std::clamp (0.5 * (a - c) / den, -0.5, 0.5) : 0.0;
        marks.push_back ((double) k + delta);
        amplitudes.push_back (std::max (b, 1e-6));

        // A peak on the window's edge is no peak of this period: the run ends there.
        if (k == lo || k == hi)
        {
            if (marks.size() > 1)
            {
                marks.pop_back();
                amplitudes.pop_back();
            }
            break;
        }
        x = (double) k + delta;
    }
}

double meanOfFive (const std::vector<double>& v, std::size_t centre) noexcept
{
    return (v[centre - 2] + v[centre - 1] + v[centre] + v[centre + 1] + v[centre + 2]) / 5.0;
}
} // namespace

void PerturbationSums::addRun (const std::vector<double>& marks, const std::vector<double>& amplitudes)
{
    if (marks.size() < 9 || amplitudes.size() != marks.size())
        return;

    std::vector<double> periods (marks.size() - 1);
    for (std::size_t i = 0; i < periods.size(); ++i)
        periods[i] = marks[i + 1] - marks[i];

    for (std::size_t i = 2; i + 2 < periods.size(); ++i)
    {
        const double mean = meanOfFive (periods, i);
        const double deviation = std::abs (periods[i] - mean);
        if (deviation < 0.12 * mean)
        {
            jitterSum += deviation / mean;
            ++jitterCount;
        }
    }

    for (std::size_t i = 2; i + 2 < amplitudes.size(); ++i)
    {
        const double mean = meanOfFive (amplitudes, i);
        if (mean > 1e-4)
        {
            shimmerSum += std::abs (20.0 * std::log10 (amplitudes[i] / mean));
            ++shimmerCount;
        }
    }
}

Perturbation PerturbationSums::result() const noexcept
{
    Perturbation p;
    if (jitterCount >= 31)
        p.jitter = 100.0 * jitterSum / jitterCount;
    if (shimmerCount >= 31)
        p.shimmer = shimmerSum / shimmerCount;
    return p;
}

Perturbation perturbation (const float* x, std::size_t n, double sampleRate, const Track& track,
                           const std::atomic<bool>* cancel)
{
    const auto f = bandLimited (x, n, sampleRate, cancel);
    if (f.size() != n || track.frames() == 0)
        return {};

    PerturbationSums sums;
    bool cancelled = false;
    std::vector<double> marks, amplitudes;
    forEachVoicedRun (track, [&] (std::size_t first, std::size_t end)
    {
        if (cancelled || end - first < 8)
            return;
        if (isCancelled (cancel))
        {
            cancelled = true;
            return;
        }
        marksOfRun (f, track, first, end, marks, amplitudes);
        sums.addRun (marks, amplitudes);
    });
    return cancelled ? Perturbation {} : sums.result();
}

} // namespace virelune::learn
