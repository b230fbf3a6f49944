#include "engine/Doubler.h"
#include "engine/MathConstants.h"
#include "engine/VectorClones.h"

#include <algorithm>
#include <cmath>

// Each double is a pitch-synchronous overlap-add of the corrected voice: Hann grains
// two source periods wide, centred on pitch marks, laid into the double's ring one
// period / pitch ratio apart and read faster or slower by the formant ratio.
namespace virelune
{

namespace
{
constexpr float piSingle = (float) pi; // the window is worked out in single precision
constexpr float weightFloor = 0.4f;
constexpr float weightThreshold = 1e-6f;
constexpr float jitterFraction = 0.01f;
constexpr float shimmerDb = 0.5f;
constexpr double scoopReachSeconds = 0.5;
constexpr double sibilantSmoothingSeconds = 0.0075;
constexpr int maxTemplatePoints = 256;

constexpr std::uint64_t scoopDepthTag = 0x0b;
constexpr std::uint64_t scoopDirectionTag = 0x0c;
constexpr std::uint64_t scoopDecayTag = 0x0d;
constexpr std::uint64_t jitterTag = 0x15;
constexpr std::uint64_t shimmerTag = 0x16;

// The grain lead covers the widest grain but not the jitter, which moves a grain's
// centre by up to 1 % of its step. The step is longest when the double is pitched
// down the most: 1.3 x Pitch (100 cents) plus the deepest scoop (42 cents) is 172
// cents, a ratio of 0.905. Grains are made this much earlier than the lead alone
// asks (the jitter of a ratio of 0.8, to which the jitter is also held), so no grain
// edge can fall behind the read point and come back a ring cycle later.
constexpr float jitterReachPerPeriod = jitterFraction / 0.8f;

// Pitch offsets beyond an octave only arise from settings outside their ranges; the
// bound keeps the grain step from ever reaching zero.
constexpr float maxCents = 1200.0f;

// The Catmull-Rom interpolation between p1 and p2 at fraction f.
inline float catmullRomAt (float p0, float p1, float p2, float p3, float f) noexcept
{
    return p1 + f * (0.5f * (p2 - p0)
                     + f * ((p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3)
                            + f * (0.5f * (p3 - p0) + 1.5f * (p1 - p2))));
}

inline float catmullRom (const std::vector<float>& ring, std::int64_t mask, double x) noexcept
{
    const double cell = std::floor (x);
    const auto i = (std::int64_t) cell;
    const auto f = (float) (x - cell);
    return catmullRomAt (ring[(std::size_t) ((i - 1) & mask)], ring[(std::size_t) (i & mask)],
                         ring[(std::size_t) ((i + 1) & mask)], ring[(std::size_t) ((i + 2) & mask)], f);
}

// catmullRom at origin + i for i = 0 .. length - 1, when those points are exact: they
// share the fraction of origin, so the samples around them are copied in a row
// (through the ring's wrap) and interpolated side by side.
VIRELUNE_VECTOR_CLONES
void catmullRomRow (const std::vector<float>& ring, std::int64_t mask, double origin, int length,
                    float* __restrict samples, float* __restrict out) noexcept
{
    const double cell = std::floor (origin);
    const auto first = (std::int64_t) cell;
    const auto f = (float) (origin - cell);
    for (int k = 0; k < length + 3; ++k)
        samples[k] = ring[(std::size_t) ((first - 1 + k) & mask)];
    for (int k = 0; k < length; ++k)
        out[k] = catmullRomAt (samples[k], samples[k + 1], samples[k + 2], samples[k + 3], f);
}

// The first mark of a voiced stretch: the largest smoothed positive peak within half
// a period of the source time.
double firstMark (const std::vector<float>& ring, std::int64_t mask, double sourceTime, float period) noexcept
{
    const auto sample = [&ring, mask] (std::int64_t x) { return ring[(std::size_t) (x & mask)]; };
    const std::int64_t centre = std::llround (sourceTime);
    const std::int64_t half = std::max (1, (int) (period / 2.0f));

    std::int64_t best = centre - half;
    float bestValue = 2.0f * sample (best) + sample (best - 1) + sample (best + 1);
    for (std::int64_t x = centre - half + 1; x <= centre + half; ++x)
    {
        const float value = 2.0f * sample (x) + sample (x - 1) + sample (x + 1);
        if (value > bestValue)
        {
            bestValue = value;
            best = x;
        }
    }
    return (double) best;
}

// Whole numbers added to x land exactly, to the last bit, as long as no result needs a
// coarser spacing of doubles than x itself: true for every point within reach of x.
bool wholeStepsAreExact (double x, int reach) noexcept
{
    if (x == 0.0 || ! std::isfinite (x))
        return false;
    int exponent = 0;
    std::frexp (x, &exponent);
    return std::abs (x) + reach < std::ldexp (1.0, exponent);
}

// Correlation of the pattern with the interpolated source at every offset of the
// search, all offsets side by side; each offset's sums still run in order of k.
VIRELUNE_VECTOR_CLONES
void correlateOffsets (const float* __restrict table, const float* __restrict pattern, int count, int spacing,
                       int positions, float* __restrict dots, float* __restrict energies) noexcept
{
    for (int n = 0; n < positions; ++n)
        dots[n] = energies[n] = 0.0f;

    for (int k = 0; k < count; ++k)
    {
        const float p = pattern[k];
        const float* __restrict z = table + k * spacing;
        for (int n = 0; n < positions; ++n)
        {
            dots[n] += z[n] * p;
            energies[n] += z[n] * z[n];
        }
    }
}

// The next mark: the period around the last mark is the template, matched by
// normalised correlation near the whole number of periods closest to the source time.
// scratch holds at least 6 periods + 16 floats.
double nextMark (const std::vector<float>& ring, std::int64_t mask, double lastMark, double sourceTime,
                 float period, float* scratch) noexcept
{
    const int half = std::max (4, (int) (period / 2.0f));
    const int spacing = std::max (1, (int) (period / 64.0f));
    const int count = std::min (maxTemplatePoints - 1, 2 * half / spacing) + 1;

    float pattern[maxTemplatePoints];
    for (int k = 0; k < count; ++k)
        pattern[k] = catmullRom (ring, mask, lastMark - half + (double) k * spacing);

    const double periods = std::round ((sourceTime - lastMark) / period);
    const double expected = lastMark + periods * period;

    // After a jump (a timing move or a skipped stretch) the mark may be anywhere in
    // the period, so the search widens.
    int radius = std::abs (sourceTime - lastMark) > 2.5 * period ? (int) (0.5f * period) : (int) (0.125f * period);
    if (radius < 3)
        radius = 2;

    // Offset o and point k read the source at expected + o - half + k * spacing: all
    // whole steps from one origin. Interpolating each such point once, instead of once
    // for every offset that reads it, gives the same values when those steps are exact.
    const int positions = 2 * radius + 1;
    float* const dots = scratch;
    float* const energies = scratch + positions;
    if (wholeStepsAreExact (expected, radius + half))
    {
        float* const table = energies + positions;
        const int length = 2 * radius + (count - 1) * spacing + 1;
        catmullRomRow (ring, mask, expected - radius - half, length, table + length, table);
        correlateOffsets (table, pattern, count, spacing, positions, dots, energies);
    }
    else
    {
        for (int offset = -radius; offset <= radius; ++offset)
        {
            const double start = expected + offset - half;
            float dot = 0.0f, energy = 0.0f;
            for (int k = 0; k < count; ++k)
            {
                const float z = catmullRom (ring, mask, start + (double) k * spacing);
                dot += z * pattern[k];
                energy += z * z;
            }
            dots[offset + radius] = dot;
            energies[offset + radius] = energy;
        }
    }

    float bestScore = -1e9f;
    int bestOffset = 0;
    for (int n = 0; n <= 2 * radius; ++n)
    {
        // 0, +1, -1, +2, -2, ...: on a tie the offset nearest the expectation wins.
        const int offset = (n % 2 == 1) ? (n + 1) / 2 : -(n / 2);
        const float score = dots[offset + radius] / std::sqrt (1e-12f + energies[offset + radius]);
        if (score > bestScore)
        {
            bestScore = score;
            bestOffset = offset;
        }
    }
    return expected + bestOffset;
}
// The source under one grain: Catmull-Rom at sourceCentre + (j - frac) x ratio for
// j = first .. first + count - 1, each point exactly as catmullRom reads it. The
// points only move forwards, so the stretch of the ring they read is copied in a row
// first and they are interpolated side by side.
VIRELUNE_VECTOR_CLONES
void grainSource (const std::vector<float>& ring, std::int64_t mask, double sourceCentre, double frac,
                  std::int64_t first, int count, float ratio, float* __restrict span, std::int32_t* __restrict cells,
                  float* __restrict fractions, float* __restrict out) noexcept
{
    const double lowest = std::floor (sourceCentre + ((double) first - frac) * ratio);
    const double highest = std::floor (sourceCentre + ((double) (first + count - 1) - frac) * ratio);
    const auto start = (std::int64_t) lowest - 1;
    const int length = (int) (highest - lowest) + 4;
    for (int k = 0; k < length; ++k)
        span[k] = ring[(std::size_t) ((start + k) & mask)];

    for (int k = 0; k < count; ++k)
    {
        const double x = sourceCentre + ((double) (first + k) - frac) * ratio;
        const double cell = std::floor (x);
        cells[k] = (std::int32_t) (cell - lowest);
        fractions[k] = (float) (x - cell);
    }

    for (int k = 0; k < count; ++k)
    {
        const float* const p = span + cells[k];
        out[k] = catmullRomAt (p[0], p[1], p[2], p[3], fractions[k]);
    }
}

// Overlap-adds a grain into a double's rings from output sample `at` on.
VIRELUNE_VECTOR_CLONES
void addGrain (float* __restrict output, float* __restrict weight, std::int64_t mask, std::int64_t at, int count,
               const float* __restrict source, const float* __restrict window, float gain, float level) noexcept
{
    for (int k = 0; k < count;)
    {
        const auto slot = (std::int64_t) ((at + k) & mask);
        const int run = (int) std::min<std::int64_t> (count - k, mask + 1 - slot);
        float* const out = output + slot;
        float* const weights = weight + slot;
        const float* const x = source + k;
        const float* const w = window + k;
        for (int n = 0; n < run; ++n)
        {
            out[n] += x[n] * gain * level * w[n];
            weights[n] += w[n];
        }
        k += run;
    }
}
} // namespace

void Doubler::silenceVoice (int v, std::int64_t t) noexcept
{
    auto& voice = voices[v];
    const auto slot = (std::size_t) (t & voice.ringMask);
    voice.output[slot] = 0.0f;
    voice.weight[slot] = 0.0f;
    voice.nextGrain = std::max (voice.nextGrain, (double) t + grainLead);
    voice.hasMark = false;
    voice.pitchHz = 0.0f;
}

float Doubler::renderVoice (int v, std::int64_t t) noexcept
{
    auto& voice = voices[v];

    // Every step is at least a sample long, and process keeps t within
    // songPositionLimit, where doubles are spaced far finer than a sample: each grain
    // moves nextGrain on, so the loop ends.
    const double lead = (double) grainLead + (double) (jitterReachPerPeriod * maxPeriod);
    while ((double) t >= voice.nextGrain - lead)
    {
        const double g = voice.nextGrain;
        voice.nextGrain = g + makeGrain (v, g);
    }

    const auto slot = (std::size_t) (t & voice.ringMask);
    const float w = voice.weight[slot];
    const float y = w > weightThreshold ? voice.output[slot] / std::max (weightFloor, w) : 0.0f;
    voice.output[slot] = 0.0f;
    voice.weight[slot] = 0.0f;
    return y;
}

// Lays one grain centred near output time g and returns the step to the next one.
float Doubler::makeGrain (int v, double g) noexcept
{
    auto& voice = voices[v];
    const double fs = sampleRate.load();
    const float harmonics = std::clamp (params.harmonics, 0.0f, 1.0f);
    const std::uint64_t hash = voiceHash (params.take, v);

    const double leadTime = g - baseDelay;
    const Variation drift = variationAt (params, params.take, v, leadTime, fs);
    float formantRatio = std::exp2 (drift.formant / 12.0f);

    const auto grainIndex = (std::uint64_t) (std::int64_t) std::floor (g);
    const float shimmer = hashSigned (hash ^ hashTag (shimmerTag) ^ grainIndex);
    const double sourceTime = leadTime + drift.timing;
    const float gain = std::pow (10.0f, (drift.dynamics + shimmerDb * harmonics * shimmer) / 20.0f);

    float period = 0.0f;
    float step = 0.0f;
    float targetGain = 1.0f;
    double sourceCentre = sourceTime;
    double outputCentre = g;

    if (! periodAt (sourceTime, period))
    {
        period = unvoicedPeriod;
        voice.hasMark = false;
        voice.pitchHz = 0.0f;
        voice.timingMs = (float) (drift.timing * 1000.0 / fs);
        targetGain = std::pow (10.0f, -std::clamp (params.sib, 0.0f, 12.0f) / 20.0f);
        formantRatio = 1.0f;
        step = period;
    }
    else
    {
        const double mark = voice.hasMark ? nextMark (monoRing, monoMask, voice.lastMark, sourceTime, period, markScratch.data())
                                          : firstMark (monoRing, monoMask, sourceTime, period);
        voice.lastMark = mark;
        voice.hasMark = true;

        float scoop = 0.0f;
        if (params.scoop > 0.0f)
        {
            const int stored = std::min (onsetCount, (std::int32_t) maxOnsets);
            for (int back = 0; back < stored; ++back)
            {
                const double onset = onsets[(onsetCount - 1 - back) % maxOnsets];
                if (onset > sourceTime)
                    continue;
                if (sourceTime - onset <= scoopReachSeconds * fs)
                {
                    // Keyed by the onset, so every grain of a note shares one scoop.
                    const auto note = (std::uint64_t) std::llround (onset / 64.0);
                    const float a = hashUnit (hash ^ note ^ hashTag (scoopDepthTag));
                    const float b = hashUnit (hash ^ note ^ hashTag (scoopDirectionTag));
                    const float c = hashUnit (hash ^ note ^ hashTag (scoopDecayTag));
                    const float depth = params.scoop * (12.0f + 30.0f * a) * (b < 0.7f ? -1.0f : 0.6f);
                    scoop = depth * (float) std::exp (-(sourceTime - onset) / ((0.04 + 0.09 * c) * fs));
                }
                break;
            }
        }

        const float jitter = hashSigned (hash ^ hashTag (jitterTag) ^ grainIndex);
        const float cents = std::clamp (drift.pitch + scoop, -maxCents, maxCents);
        const float ratio = std::exp2 (cents / 1200.0f);
        // The step is the double's period until the next grain, so it takes the voice's
        // period in the middle of that stretch; the period at the grain itself would make
        // the double's pitch trail the lead's by half a period wherever the voice glides.
        step = period / ratio;
        float periodAhead = period;
        if (periodAt (sourceTime + 0.5 * step, periodAhead))
            step = periodAhead / ratio;

        const float reach = jitterReachPerPeriod * maxPeriod;
        outputCentre = g + std::clamp (harmonics * jitterFraction * step * jitter, -reach, reach);
        sourceCentre = mark;

        voice.pitchHz = (float) (ratio * fs / period);
        voice.pitchCents = cents;
        voice.timingMs = (float) (drift.timing * 1000.0 / fs);
    }

    voice.unvoicedGain += (targetGain - voice.unvoicedGain)
                          * (float) (1.0 - std::exp (-step / (sibilantSmoothingSeconds * fs)));

    const float halfWidth = std::min (grainLead - 2.0f, period / formantRatio);
    const double base = std::floor (outputCentre);
    const double frac = outputCentre - base;
    const auto first = (std::int64_t) std::ceil (frac - halfWidth);
    const auto last = (std::int64_t) std::floor (frac + halfWidth);
    if (last < first)
        return step;

    const int count = (int) (last - first + 1);
    float* const window = grainScratch.data();
    float* const source = window + count;
    float* const fractions = source + count;
    auto* const cells = reinterpret_cast<std::int32_t*> (fractions + count);
    float* const span = fractions + 2 * count;
    for (int k = 0; k < count; ++k)
    {
        const double offset = (double) (first + k) - frac;
        window[k] = 0.5f + 0.5f * std::cos (piSingle * (float) offset / halfWidth);
    }
    grainSource (monoRing, monoMask, sourceCentre, frac, first, count, formantRatio, span, cells, fractions, source);
    addGrain (voice.output.data(), voice.weight.data(), voice.ringMask, (std::int64_t) base + first, count, source,
              window, gain, voice.unvoicedGain);
    return step;
}

} // namespace virelune
