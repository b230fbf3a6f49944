#include "engine/Doubler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// The pitch of the dry voice: a decimated YIN tracker, one frame per analysis hop.
// The doubles are rendered baseDelay behind the input, so every frame they need is
// already here when they ask for it.
namespace virelune
{

namespace
{
constexpr int windowSize = 1024;
constexpr int hopInFeedSamples = 128;
constexpr float firstDipThreshold = 0.12f;
constexpr float fallbackThreshold = 0.2f;
constexpr float levelGateDb = -55.0f;
constexpr float octaveTolerance = 0.08f;
constexpr float octaveAcceptance = 0.25f;
constexpr float refinementGuard = 1e-9f;
constexpr float onsetJumpCents = 80.0f;
constexpr std::int32_t onsetAfterUnvoiced = 2;

// The onset counter only has to keep its position modulo the ring and to stay above
// the ring size once it got there; folding it back keeps it from ever overflowing.
constexpr std::int32_t onsetFoldAt = 1 << 30;
constexpr std::int32_t onsetFoldBy = 1 << 29;
static_assert (onsetFoldBy % Doubler::maxOnsets == 0, "folding must keep the ring position");

// The difference function d(tau), each lag summed in order of j. Every lag compares a
// stretch centred on the window's centre: starting all lags at the window's oldest
// sample would describe a moment up to maxLag / 2 decimated samples before the frame
// time, and a double following a gliding voice would lag it by that much.
//
// It is the tracker's whole cost, so it runs lags of one parity side by side: lag
// tau = first + 2m compares x[p0 - m + j] with x[p0 + first + m + j], so with the
// window also held backwards both reads run forwards in m, and each lag keeps its own
// sum, added in order of j exactly as one lag at a time would add it.
float lagSum (const float* reversed, const float* forward, int span) noexcept
{
    float sum = 0.0f;
    for (int j = 0; j < span; ++j)
    {
        const float diff = reversed[-j] - forward[j];
        sum += diff * diff;
    }
    return sum;
}

#if defined(__GNUC__)
// Inlined into each build of differenceFunction, so the vectors take that build's width.
 #define VIRELUNE_INLINE __attribute__ ((always_inline)) inline
using Lanes = float __attribute__ ((vector_size (32)));
constexpr int lanes = 8;

VIRELUNE_INLINE Lanes loadLanes (const float* p) noexcept
{
    Lanes v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

// Thirty-two lags whose sums stay in registers across the whole span.
VIRELUNE_INLINE void lagSums32 (const float* reversed, const float* forward, int span, float* out) noexcept
{
    Lanes s0 {}, s1 {}, s2 {}, s3 {};
    for (int j = 0; j < span; ++j)
    {
        const float* a = reversed - j;
        const float* b = forward + j;
        const Lanes d0 = loadLanes (a) - loadLanes (b);
        const Lanes d1 = loadLanes (a + 8) - loadLanes (b + 8);
        const Lanes d2 = loadLanes (a + 16) - loadLanes (b + 16);
        const Lanes d3 = loadLanes (a + 24) - loadLanes (b + 24);
        s0 += d0 * d0;
        s1 += d1 * d1;
        s2 += d2 * d2;
        s3 += d3 * d3;
    }
    std::memcpy (out, &s0, sizeof (s0));
    std::memcpy (out + 8, &s1, sizeof (s1));
    std::memcpy (out + 16, &s2, sizeof (s2));
    std::memcpy (out + 24, &s3, sizeof (s3));
}

VIRELUNE_INLINE void lagSums8 (const float* reversed, const float* forward, int span, float* out) noexcept
{
    Lanes s {};
    for (int j = 0; j < span; ++j)
    {
        const Lanes d = loadLanes (reversed - j) - loadLanes (forward + j);
        s += d * d;
    }
    std::memcpy (out, &s, sizeof (s));
}
#endif

#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__)
__attribute__ ((target_clones ("avx2", "default")))
#endif
void differenceFunction (const float* x, float* reversed, float* sums, float* d, int maxLag, int span) noexcept
{
    for (int k = 0; k < windowSize; ++k)
        reversed[k] = x[windowSize - 1 - k];

    for (int first = 1; first <= 2 && first <= maxLag; ++first)
    {
        const int p0 = (maxLag - first) / 2;
        const int lags = p0 + 1;
        // Lag first + 2m reads reversed[origin + m - j] and x[p0 + first + m + j].
        const float* const a = reversed + (windowSize - 1 - p0);
        const float* const b = x + (p0 + first);

        int m = 0;
#if defined(__GNUC__)
        for (; m + 4 * lanes <= lags; m += 4 * lanes)
            lagSums32 (a + m, b + m, span, sums + m);
        for (; m + lanes <= lags; m += lanes)
            lagSums8 (a + m, b + m, span, sums + m);
#endif
        for (; m < lags; ++m)
            sums[m] = lagSum (a + m, b + m, span);

        for (int k = 0; k < lags; ++k)
            d[first + 2 * k] = sums[k];
    }
}
} // namespace

void Doubler::feedPitch (float mono) noexcept
{
    feedLow1 += feedCoef * (mono - feedLow1);
    feedLow2 += feedCoef * (feedLow1 - feedLow2);
    feedSum += feedLow2;
    feedCount += 1;

    if (feedCount < decimation)
        return;

    const std::int64_t k = feedWritten;
    feedRing[(std::size_t) (k & feedMask)] = feedSum / (float) decimation;
    feedWritten = k + 1;
    feedCount = 0;
    feedSum = 0.0f;

    if (k >= windowSize - 1 && (k + 1) % hopInFeedSamples == 0)
        analyseFrame();
}

void Doubler::analyseFrame() noexcept
{
    const std::int64_t newest = feedWritten - 1;
    float* const x = yinWindow.data();
    double energy = 0.0;
    for (int j = 0; j < windowSize; ++j)
    {
        x[j] = feedRing[(std::size_t) ((newest - (windowSize - 1) + j) & feedMask)];
        energy += (double) x[j] * (double) x[j];
    }
    const auto levelDb = (float) (10.0 * std::log10 (energy / windowSize + 1e-20));

    const int span = windowSize - maxLag;
    float* const d = yinDifference.data();
    float* const cmnd = yinCmnd.data();
    differenceFunction (x, yinReversed.data(), yinAccumulator.data(), d, maxLag, span);

    cmnd[0] = 1.0f;
    double running = 0.0;
    for (int tau = 1; tau <= maxLag; ++tau)
    {
        running += d[tau];
        cmnd[tau] = running > 0.0 ? (float) ((double) (d[tau] * (float) tau) / running) : 1.0f;
    }

    int lag = 0;
    for (int tau = minLag; tau <= maxLag; ++tau)
    {
        if (cmnd[tau] < firstDipThreshold)
        {
            lag = tau;
            while (lag < maxLag && cmnd[lag] > cmnd[lag + 1])
                ++lag;
            break;
        }
    }
    if (lag == 0)
    {
        int best = minLag;
        for (int tau = minLag + 1; tau <= maxLag; ++tau)
            if (cmnd[tau] < cmnd[best])
                best = tau;
        if (cmnd[best] < fallbackThreshold)
            lag = best;
    }

    const bool voiced = lag > 0 && levelDb > levelGateDb;
    float period = 0.0f;

    if (voiced)
    {
        const auto cmndNear = [this, cmnd] (int c) { return cmnd[c <= 0 ? 1 : std::min (c, maxLag)]; };

        if (lastPeriod > 0.0f && unvoicedRun == 0)
        {
            const float previous = lastPeriod / (float) decimation;

            if (std::abs (2.0f * (float) lag / previous - 1.0f) < octaveTolerance)
            {
                const int candidate = 2 * lag;
                if (cmndNear (candidate) < octaveAcceptance)
                    lag = candidate;
            }
            if (std::abs (0.5f * (float) lag / previous - 1.0f) < octaveTolerance)
            {
                const int candidate = (int) std::lround (0.5f * (float) lag);
                if (cmndNear (candidate) < octaveAcceptance)
                    lag = candidate;
            }
        }

        auto refined = (float) lag;
        if (lag >= 2 && lag < maxLag)
        {
            const float a = cmnd[lag - 1], b = cmnd[lag], c = cmnd[lag + 1];
            const float den = a - 2.0f * b + c;
            if (std::abs (den) > refinementGuard)
                refined += std::clamp (0.5f * (a - c) / den, -0.5f, 0.5f);
        }
        // A dip at the shortest lag, or an octave step down onto it, must not report a
        // pitch above the range the search covers.
        refined = std::max (refined, (float) minLag);

        period = std::min (refined * (float) decimation, maxPeriod);

        const double frameTime = (double) frameCount * analysisHop.load() + firstFrameTime;
        const bool jumped = lastPeriod > 0.0f
                            && std::abs (1200.0f * std::log2 (lastPeriod / period)) > onsetJumpCents;
        if (jumped || unvoicedRun >= onsetAfterUnvoiced)
        {
            onsets[onsetCount % maxOnsets] = frameTime;
            onsetCount += 1;
            if (onsetCount >= onsetFoldAt)
                onsetCount -= onsetFoldBy;
        }

        lastPeriod = period;
        unvoicedRun = 0;
    }
    else if (unvoicedRun < std::numeric_limits<std::int32_t>::max())
    {
        unvoicedRun += 1;
    }

    frames[(std::size_t) (frameCount & frameMask)] = Frame { voiced, period, levelDb };
    frameCount += 1;
}

bool Doubler::periodAt (double songTime, float& period) const noexcept
{
    if (frameCount == 0)
        return false;

    const double f = (songTime - firstFrameTime) / analysisHop.load();
    const std::int64_t newest = frameCount - 1;
    // One slot short of the ring: the oldest slot is the next to be overwritten.
    const std::int64_t oldest = std::max<std::int64_t> (0, frameCount - frameMask);

    // Clamp before converting, so that times far outside the history stay defined.
    const double cell = std::floor (f);
    const std::int64_t i0 = cell > (double) newest ? newest
                                                   : (cell >= (double) oldest ? (std::int64_t) cell : oldest);
    const std::int64_t i1 = std::min (i0 + 1, newest);
    const double u = std::clamp (f - (double) i0, 0.0, 1.0);

    const Frame& first = frames[(std::size_t) (i0 & frameMask)];
    const Frame& second = frames[(std::size_t) (i1 & frameMask)];
    const Frame& nearer = u < 0.5 ? first : second;
    if (! nearer.voiced)
        return false;

    if (first.voiced && second.voiced)
        period = (float) ((double) first.period * std::pow ((double) second.period / first.period, u));
    else
        period = nearer.period;
    return true;
}

} // namespace virelune
