/*
 * Measures how far the sibilants stand out from the voiced sound in the same band. bandRms gives
 * one level per frame, sibilants sorts those levels into voiced and sibilant frames with the help
 * of the pitch track, and sibilantExcess turns the two figures into dB. The bands must use the
 * track's hop, since frame i of one is matched with frame i of the other.
 */
#include "learn/analysis/Measures.h"

#include <algorithm>
#include <cmath>

// Sibilants: frames that are unvoiced yet loud between 4 and 12 kHz, compared with
// the same band while the voice is voiced.
namespace virelune::learn
{

std::vector<float> bandRms (const float* x, unsigned long n, double sampleRate, int hop,
                            const std::atomic<bool>* cancel)
{
    if (hop < 1 || ! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return {};

    const auto h = (std::size_t) hop;
    std::vector<float> levels (n / h, 0.0f);
    // The corner frequencies are held below half the sample rate: at 16 kHz the low-pass sits at
    // 7200 Hz. Both filters run on across frames, so no frame starts with a fresh transient.
    auto highPass = butterworth (3, std::min (0.45 * sampleRate, 4000.0), sampleRate);
    auto lowPass = butterworth (4, std::min (0.45 * sampleRate, 12000.0), sampleRate);
    for (std::size_t frame = 0; frame < levels.size(); ++frame)
    {
        // Frames not reached before a cancel keep level 0; the length stays the same.
        if (frame % 256 == 0 && isCancelled (cancel))
            break;
        double sum = 0.0;
        for (std::size_t i = frame * h, end = i + h; i < end; ++i)
        {
            const double y = lowPass.process (highPass.process (x[i]));
            sum += y * y;
        }
        levels[frame] = (float) std::sqrt (sum / (double) h);
    }
    return levels;
}

SibilantStats sibilants (const std::vector<float>& bands, const Track& track, double sampleRate)
{
    float loudest = 0.0f;
    for (float level : bands)
        loudest = std::max (loudest, level);
    // 20 dB below the loudest band level. The comparison is strict, so an all-zero signal yields
    // no sibilants.
    const float threshold = 0.1f * loudest;

    std::vector<float> voiced, sibilant;
    for (std::size_t i = 0, count = std::min (bands.size(), track.frames()); i < count; ++i)
    {
        if (track.voiced (i))
            voiced.push_back (bands[i]);
        else if (bands[i] > threshold && track.level[i] > -60.0f)
            sibilant.push_back (bands[i]);
    }

    // Without a voiced frame there is no reference, and even the sibilants' peak and duration stay
    // 0.
    SibilantStats stats;
    if (voiced.empty())
        return stats;

    std::sort (voiced.begin(), voiced.end());
    stats.voiced = voiced[voiced.size() / 2];
    if (! sibilant.empty())
    {
        std::sort (sibilant.begin(), sibilant.end());
        const std::size_t count = sibilant.size();
        // With 50 sibilant frames this is index 47, leaving two louder ones out, so a single click
        // does not set the peak.
        stats.peak = sibilant[std::min (count - 1, (std::size_t) (0.95 * (double) count))];
        stats.seconds = (double) count * track.hop / sampleRate;
    }
    return stats;
}

SibilantMeasure sibilantExcess (const float* x, std::size_t n, double sampleRate, const Track& track,
                                const std::atomic<bool>* cancel)
{
    const auto stats = sibilants (bandRms (x, n, sampleRate, track.hop, cancel), track, sampleRate);
    SibilantMeasure measure;
    // A peak of 0.02 over a voiced level of 0.005 gives 12 dB; a peak below the voiced level gives
    // a negative excess.
    if (stats.peak > 0.0 && stats.voiced > 0.0)
        measure.excess = 20.0 * std::log10 (std::max (1e-12, stats.peak / stats.voiced));
    measure.seconds = stats.seconds;
    return measure;
}

} // namespace virelune::learn
