/*
 * Finds the voice's period once per 10 ms frame by comparing the signal with delayed copies of
 * itself. pitchTrack measures the frame levels on the input samples, averages the signal down to
 * about 12 kHz, then runs one LagSearch over the frames that are loud enough and scales each lag
 * back to input samples. The search needs its lag range and r set up before the first frame.
 * Frames that are quiet, too near an end or not periodic keep period 0, and a cancelled run
 * returns what it has so far.
 */
#include "learn/analysis/Measures.h"

#include <algorithm>
#include <cmath>

namespace virelune::learn
{

// The factor is rounded, so the new rate is only near 12 kHz: 48000 gives factor 4 and 12000 Hz,
// 44100 also gives 4 but 11025 Hz. Lags must therefore be worked out from d.rate. Samples at the
// end that fill no whole group are dropped.
Decimated decimate (const float* x, std::size_t n, double sampleRate)
{
    Decimated d;
    d.factor = (int) std::max (1L, std::lround (sampleRate / 12000.0));
    d.rate = sampleRate / d.factor;
    const auto factor = (std::size_t) d.factor;
    d.samples.resize (n / factor);
    for (std::size_t j = 0; j < d.samples.size(); ++j)
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < factor; ++i)
            sum += x[j * factor + i];
        d.samples[j] = sum / (double) factor;
    }
    return d;
}

// Four running sums: the searches spend their time here, and independent sums let the
// processor overlap the additions. The order is fixed, so the result is too.
double dot (const double* a, const double* b, std::size_t n) noexcept
{
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        s0 += a[i] * b[i];
        s1 += a[i + 1] * b[i + 1];
        s2 += a[i + 2] * b[i + 2];
        s3 += a[i + 3] * b[i + 3];
    }
    for (; i < n; ++i)
        s0 += a[i] * b[i];
    return (s0 + s1) + (s2 + s3);
}

mic::Biquad butterworth (int type, double hz, double sampleRate) noexcept
{
    mic::Biquad section;
    section.setCoefficients (mic::designBand ({ type, hz, 0.0, 0.7071067811865476 }, sampleRate));
    return section;
}

namespace
{
constexpr float unmeasured = -120.0f;

// RMS over 40 ms centred on each frame, on the input samples.
bool measureLevels (const float* x, std::size_t n, double sampleRate, int hop, std::vector<double>& rms,
                    const std::atomic<bool>* cancel)
{
    const auto half = (std::size_t) std::max (0L, (long) (0.02 * sampleRate));
    const auto h = (std::size_t) hop;
    for (std::size_t j = 0; j < rms.size(); ++j)
    {
        if (j % 256 == 0 && isCancelled (cancel))
            return false;
        const std::size_t centre = j * h + h / 2;
        // The window is cut at the signal's ends and the sum divided by the samples left, so
        // frames at the edges do not read as quieter.
        const std::size_t from = centre > half ? centre - half : 0;
        const std::size_t to = std::min (centre + half, n);
        double sum = 0.0;
        for (std::size_t i = from; i < to; ++i)
            sum += (double) x[i] * (double) x[i];
        rms[j] = std::sqrt (sum / (double) std::max<std::size_t> (to > from ? to - from : 0, 1));
    }
    return true;
}

// The normalised square difference of one frame's window at each lag, and the period
// it gives in decimated samples (0: unvoiced).
struct LagSearch
{
    int minLag = 2;
    int maxLag = 2;
    std::vector<double> r;      // indexed by lag, minLag - 1 .. maxLag + 1
    std::vector<double> energy; // running sums of squares of the frame's samples

    double periodAt (const double* x) // x: the frame's 510 samples
    {
        // Each lag compares the same number of samples, whatever its length: a maxLag of 171
        // leaves a window of 339.
        const int window = 510 - maxLag;
        const auto w = (std::size_t) window;
        const std::size_t span = w + (std::size_t) maxLag + 1;
        energy.assign (span + 1, 0.0);
        for (std::size_t i = 0; i < span; ++i)
            energy[i + 1] = energy[i] + x[i] * x[i];

        // One lag beyond each end is filled in because the peak test below reads both neighbours.
        // The running sums give the energy of the delayed window by one subtraction. A window that
        // repeats exactly gives 1, and silence gives 0 instead of a division by zero.
        for (int k = minLag - 1; k <= maxLag + 1; ++k)
        {
            const auto lag = (std::size_t) k;
            const double denominator = energy[w] + (energy[lag + w] - energy[lag]);
            r[lag] = denominator > 1e-12 ? 2.0 * dot (x, x + lag, w) / denominator : 0.0;
        }

        double peak = 0.0;
        for (int k = minLag; k <= maxLag; ++k)
            peak = std::max (peak, r[(std::size_t) k]);
        if (peak < 0.85)
            return 0.0;

        // A voice that repeats after 60 samples also repeats after 120, and the longer lag may
        // score slightly higher. Taking the first local maximum within 90% of the best keeps the
        // true period rather than a multiple of it.
        for (int k = minLag; k <= maxLag; ++k)
        {
            const auto l = (std::size_t) k;
            if (r[l] >= 0.9 * peak && r[l] >= r[l - 1] && r[l] >= r[l + 1])
            {
                // A parabola through the three values places the peak between lags: 0.90, 0.98,
                // 0.94 around lag 60 give delta 0.17, so 60.17.
                const double den = r[l - 1] - 2.0 * r[l] + r[l + 1];
                const double delta = std::abs (den) > 1e-12 ? 0.5 * (r[l - 1] - r[l + 1]) / den : 0.0;
                return k + std::clamp (delta, -1.0, 1.0);
            }
        }
        return 0.0;
    }
};
} // namespace

Track pitchTrack (const float* x, unsigned long n, double sampleRate, const std::atomic<bool>* cancel)
{
    Track track;
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return track;

    track.hop = (int) std::max (1L, std::lround (0.01 * sampleRate));
    const std::size_t frames = n / (std::size_t) track.hop;
    track.period.assign (frames, 0.0f);
    track.level.assign (frames, unmeasured);

    std::vector<double> rms (frames, 0.0);
    if (! measureLevels (x, n, sampleRate, track.hop, rms, cancel))
        return track;

    double loudest = 1e-9;
    for (std::size_t j = 0; j < frames; ++j)
    {
        track.level[j] = (float) (20.0 * std::log10 (std::max (1e-12, rms[j])));
        loudest = std::max (loudest, rms[j]);
    }
    // About 50 dB below the loudest frame. The floor of 1e-9 on loudest keeps the threshold above
    // zero, so a silent signal is skipped entirely.
    const double threshold = 0.003 * loudest;

    const auto d = decimate (x, n, sampleRate);
    LagSearch search;
    // Lags for 600 down to 70 Hz: 20 to 171 at 12000 Hz. The cap of 254 keeps the window at 256
    // samples or more.
    search.minLag = std::max (2, (int) (d.rate / 600.0));
    search.maxLag = std::min (254, (int) (d.rate / 70.0));
    if (search.maxLag < search.minLag)
        return track;
    search.r.assign ((std::size_t) search.maxLag + 2, 0.0);

    const auto factor = (std::size_t) d.factor;
    const auto hop = (std::size_t) track.hop;
    for (std::size_t j = 0; j < frames; ++j)
    {
        if (j % 64 == 0 && isCancelled (cancel))
            return track;
        if (rms[j] < threshold)
            continue;

        // The frame's centre in decimated samples. At 48 kHz the first two centres are 60 and 180,
        // too close to the start for the 256 samples needed before them, so those frames stay
        // unvoiced.
        const std::size_t centre = j * hop / factor + hop / factor / 2;
        if (centre < 256 || centre + (std::size_t) search.maxLag + 258 > d.samples.size())
            continue;

        const double lag = search.periodAt (d.samples.data() + centre - 256);
        track.period[j] = (float) (lag * d.factor);
    }
    return track;
}

double voicedSeconds (const Track& track, double sampleRate) noexcept
{
    const auto voiced = std::count_if (track.period.begin(), track.period.end(), [] (float p) { return p > 0.0f; });
    return track.hop * (double) voiced / sampleRate;
}

} // namespace virelune::learn
