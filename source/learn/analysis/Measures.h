#pragma once

#include "engine/mic/Filters.h"

#include <atomic>
#include <cstddef>
#include <vector>

// The voice measures behind LEARN: a pitch track and what the analysis reads from it
// and from the signal. Internal to the analysis (the public side is Analysis.h); the
// tests reach them here. Every measure returns a neutral value (0, or -70 LUFS)
// instead of failing, and those that may take long poll the cancel flag.
namespace virelune::learn
{

inline bool isCancelled (const std::atomic<bool>* cancel) noexcept
{
    return cancel != nullptr && cancel->load (std::memory_order_relaxed);
}

// The pitch track of a signal: one entry per frame of `hop` samples (10 ms); frame j
// covers the samples from j * hop.
struct Track
{
    int hop = 1;
    std::vector<float> period; // period length, counted in samples of the input; 0 where no pitch was found
    std::vector<float> level;  // RMS over 40 ms around the frame, dB; -120 when not measured

    std::size_t frames() const noexcept { return period.size(); }
    bool voiced (std::size_t frame) const noexcept { return period[frame] > 0.0f; }
};

// The signal averaged over groups of `factor` samples, to about 12 kHz: the pitch and
// harmonicity searches work on it.
struct Decimated
{
    int factor = 1;
    double rate = 0.0;
    std::vector<double> samples;
};

// Calls perRun (first, end) for each maximal run of voiced frames [first, end).
template <typename PerRun>
void forEachVoicedRun (const Track& track, PerRun&& perRun)
{
    const std::size_t frames = track.frames();
    for (std::size_t first = 0; first < frames;)
    {
        if (! track.voiced (first))
        {
            ++first;
            continue;
        }
        std::size_t end = first;
        while (end < frames && track.voiced (end))
            ++end;
        perRun (first, end);
        first = end;
    }
}

Decimated decimate (const float* x, std::size_t n, double sampleRate);

// Sum of a[i] * b[i] over n values, in double, in a fixed order.
double dot (const double* a, const double* b, std::size_t n) noexcept;

// A cookbook high-pass (type 3) or low-pass (type 4) section with Q = 1/sqrt 2.
mic::Biquad butterworth (int type, double hz, double sampleRate) noexcept;

Track pitchTrack (const float* x, unsigned long n, double sampleRate, const std::atomic<bool>* cancel);

double voicedSeconds (const Track& track, double sampleRate) noexcept;

// Period jitter (%) and amplitude shimmer (dB) from pitch marks found on the voice.
struct Perturbation
{
    double jitter = 0.0;
    double shimmer = 0.0;
};

// The sums of jitter and shimmer terms over the runs of marks seen so far.
struct PerturbationSums
{
    double jitterSum = 0.0;
    int jitterCount = 0;
    double shimmerSum = 0.0;
    int shimmerCount = 0;

    // Adds the terms of one voiced run: its marks (sample positions) and amplitudes.
    void addRun (const std::vector<double>& marks, const std::vector<double>& amplitudes);
    Perturbation result() const noexcept;
};

Perturbation perturbation (const float* x, std::size_t n, double sampleRate, const Track& track,
                           const std::atomic<bool>* cancel);

double harmonicityOf (const float* x, std::size_t n, double sampleRate, const std::atomic<bool>* cancel);

struct PitchRange
{
    double low = 0.0;  // Hz, 5th percentile of the voiced frames
    double high = 0.0; // Hz, 95th percentile
};

PitchRange pitchRange (const Track& track, double sampleRate);

// Vibrato depth in cents: the peak of a sine with the RMS of the pitch's deviation
// from its 31-frame mean, over voiced runs of at least 40 frames.
double vibratoDepth (const Track& track, double sampleRate);

// Standard deviation in dB of the level of fully voiced 50 ms blocks.
double dynamicsSpread (const Track& track);

// RMS of the sibilant band (4 to 12 kHz) in consecutive frames of `hop` samples.
std::vector<float> bandRms (const float* x, unsigned long n, double sampleRate, int hop,
                            const std::atomic<bool>* cancel);

struct SibilantStats
{
    double peak = 0.0;    // 95th percentile of the sibilant frames' band levels
    double voiced = 0.0;  // median of the voiced frames' band levels
    double seconds = 0.0; // duration of the sibilant frames
};

SibilantStats sibilants (const std::vector<float>& bands, const Track& track, double sampleRate);

struct SibilantMeasure
{
    double excess = 0.0;  // dB of the sibilants' peak over the voiced band level
    double seconds = 0.0;
};

SibilantMeasure sibilantExcess (const float* x, std::size_t n, double sampleRate, const Track& track,
                                const std::atomic<bool>* cancel);

} // namespace virelune::learn
