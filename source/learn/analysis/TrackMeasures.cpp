/*
 * Three independent functions reduce a per-frame track of period, level and voicing to summary
 * numbers. Each leaves the track unchanged and returns a default or zero result when too little of
 * it is voiced, so zero can also mean that nothing could be measured.
 */
#include "learn/analysis/Measures.h"

#include <algorithm>
#include <cmath>

// The measures read from the pitch track alone: pitch range, vibrato and dynamics.
namespace virelune::learn
{

PitchRange pitchRange (const Track& track, double sampleRate)
{
    std::vector<double> hz;
    for (std::size_t j = 0; j < track.frames(); ++j)
        if (track.voiced (j))
            hz.push_back (sampleRate / track.period[j]);
    if (hz.empty())
        return {};

    std::sort (hz.begin(), hz.end());
    const std::size_t count = hz.size();
    // The 5th and 95th percentiles, so a few stray pitches at either end do not set the range: 200
    // voiced frames give entries 10 and 190.
    return { hz[(std::size_t) (0.05 * (double) count)], hz[std::min (count - 1, (std::size_t) (0.95 * (double) count))] };
}

double vibratoDepth (const Track& track, double sampleRate)
{
    double depthSum = 0.0;
    int runs = 0;
    std::vector<double> cents;
    forEachVoicedRun (track, [&] (std::size_t first, std::size_t end)
    {
        const std::size_t length = end - first;
        if (length < 40)
            return;

        cents.resize (length);
        for (std::size_t i = 0; i < length; ++i)
            cents[i] = 1200.0 * std::log2 (sampleRate / track.period[first + i]);

        double squares = 0.0;
        // Only frames with 15 neighbours on both sides count: a run of 40 gives i = 15 to 24, the
        // 10 frames that length - 30 stands for below.
        for (std::size_t i = 15; i + 15 < length; ++i)
        {
            double mean = 0.0;
            for (std::size_t k = i - 15; k <= i + 15; ++k)
                mean += cents[k];
            const double deviation = cents[i] - mean / 31.0;
            squares += deviation * deviation;
        }
        // For a sine this is its peak: 50 cents each way has a mean square of 1250, and the root
        // of twice that is 50.
        depthSum += std::sqrt (2.0 * squares / (double) (length - 30));
        ++runs;
    });
    return runs > 0 ? depthSum / runs : 0.0;
}

double dynamicsSpread (const Track& track)
{
    const std::size_t frames = track.frames();
    if (frames < 5)
        return 0.0;

    std::vector<double> levels;
    // Blocks of five that do not overlap: 12 frames give centres 2 and 7, and the last two frames
    // are left out.
    for (std::size_t centre = 2; centre + 3 <= frames; centre += 5)
    {
        bool allVoiced = true;
        double sum = 0.0;
        for (std::size_t j = centre - 2; j <= centre + 2; ++j)
        {
            allVoiced = allVoiced && track.voiced (j);
            sum += track.level[j];
        }
        if (allVoiced)
            levels.push_back (sum / 5.0);
    }
    if (levels.size() < 5)
        return 0.0;

    double mean = 0.0;
    for (double l : levels)
        mean += l;
    mean /= (double) levels.size();
    double variance = 0.0;
    for (double l : levels)
        variance += (l - mean) * (l - mean);
    return std::sqrt (variance / (double) levels.size());
}

} // namespace virelune::learn
