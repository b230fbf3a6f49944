#include "learn/analysis/Analysis.h"
#include "learn/analysis/Checking.h"

#include <algorithm>
#include <cmath>

// A TAKES capture may hold a whole song, much of it without voice. The analysis takes
// the stretch of at most maxAnalysedSeconds that holds the most sound above the pitch
// track's voicing gate, so that its time and memory stay bounded and what it hears is
// singing rather than an intro or an outro.
namespace virelune::learn
{

Stretch analysedStretch (const float* x, std::size_t n, double sampleRate)
{
    const double limitSamples = maxAnalysedSeconds * sampleRate;
    if (! (limitSamples >= 1.0) || ! std::isfinite (limitSamples) || (double) n <= limitSamples)
        return { 0, n };

    const auto length = (std::size_t) limitSamples;
    const auto hop = (std::size_t) std::max (1L, std::lround (0.01 * sampleRate));
    const std::size_t frames = n / hop;

    std::vector<double> rms (frames);
    double loudest = 1e-9;
    for (std::size_t j = 0; j < frames; ++j)
    {
        double sum = 0.0;
        for (std::size_t i = j * hop; i < (j + 1) * hop; ++i)
            sum += (double) x[i] * (double) x[i];
        rms[j] = std::sqrt (sum / (double) hop);
        loudest = std::max (loudest, rms[j]);
    }

    // Counts of frames above the gate in a window of the stretch's length, slid a
    // frame at a time; the last of the largest wins.
    const double gate = 0.003 * loudest;
    const std::size_t window = length / hop;
    const std::size_t lastStart = (n - length) / hop;
    std::size_t count = 0;
    for (std::size_t j = 0; j < window; ++j)
        count += rms[j] >= gate ? 1 : 0;

    std::size_t best = 0, bestCount = count;
    for (std::size_t start = 1; start <= lastStart; ++start)
    {
        count -= rms[start - 1] >= gate ? 1 : 0;
        count += rms[start + window - 1] >= gate ? 1 : 0;
        if (count >= bestCount)
        {
            best = start;
            bestCount = count;
        }
    }
    return { best * hop, length };
}

} // namespace virelune::learn
