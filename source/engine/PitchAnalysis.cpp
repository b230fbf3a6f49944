#include "engine/Doubler.h"
#include "engine/VectorClones.h"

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
// tau = parity + 2m compares x[p0 - m + j] with x[p0 + parity + m + j], so with the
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
// The sums of `lags` lags from `a` and `b`, a vector of lags at a time: as many as
// fill the widest registers the build has. The sums stay in registers across the whole
// span; four vectors at a time keep the additions of one from waiting on the others.
// Returns how many lags it summed; fewer lags than one vector are left to the scalar
// loop.
template <typename Vector>
__attribute__ ((always_inline)) inline int vectorLagSums (const float* a, const float* b, int lags, int span,
                                                          float* sums) noexcept
{
    constexpr int width = (int) (sizeof (Vector) / sizeof (float));
    int m = 0;
    for (; m + 4 * width <= lags; m += 4 * width)
    {
        Vector sum[4] {};
        for (int j = 0; j < span; ++j)
        {
            for (int set = 0; set < 4; ++set)
            {
                Vector older, newer;
                __builtin_memcpy (&older, a + m + set * width - j, sizeof (older));
                __builtin_memcpy (&newer, b + m + set * width + j, sizeof (newer));
                const Vector diff = older - newer;
                sum[set] += diff * diff;
            }
        }
        __builtin_memcpy (sums + m, sum, sizeof (sum));
    }
    // What is left, one vector at a time; the last vector ends at the last lag and may
    // sum some lags again, to the same values.
    while (m < lags && lags >= width)
    {
        const int at = std::min (m, lags - width);
        Vector sum {};
        for (int j = 0; j < span; ++j)
        {
            Vector older, newer;
            __builtin_memcpy (&older, a + at - j, sizeof (older));
            __builtin_memcpy (&newer, b + at + j, sizeof (newer));
            const Vector diff = older - newer;
            sum += diff * diff;
        }
        __builtin_memcpy (sums + at, &sum, sizeof (sum));
        m = at + width;
    }
    return m;
}

using Float8 = float __attribute__ ((vector_size (32)));
using Float16 = float __attribute__ ((vector_size (64)));

 #if VIRELUNE_HAS_VECTOR_VERSIONS
__attribute__ ((target ("default"))) int lagSums (const float* a, const float* b, int lags, int span, float* sums) noexcept
{
    return vectorLagSums<Float8> (a, b, lags, span, sums);
}

__attribute__ ((target ("avx2"))) int lagSums (const float* a, const float* b, int lags, int span, float* sums) noexcept
{
    return vectorLagSums<Float8> (a, b, lags, span, sums);
}

__attribute__ ((target ("avx512f"))) int lagSums (const float* a, const float* b, int lags, int span, float* sums) noexcept
{
    return vectorLagSums<Float16> (a, b, lags, span, sums);
}

 #else
int lagSums (const float* a, const float* b, int lags, int span, float* sums) noexcept
{
    return vectorLagSums<Float8> (a, b, lags, span, sums);
}
 #endif
#else
int lagSums (const float*, const float*, int, int, float*) noexcept
{
    return 0;
}
#endif

// d(tau) for tau = from .. to. Lag parity + 2m reads reversed[origin + m - j] and
// x[p0 + parity + m + j]; a run of lags starting at m0 reads the same arrays from m0 on.
void differenceFunction (const float* x, const float* reversed, float* sums, float* d, int maxLag, int span,
                         int from, int to) noexcept
{
    for (int parity = 1; parity <= 2 && parity <= maxLag; ++parity)
    {
        const int p0 = (maxLag - parity) / 2;
        const int first = std::max (0, (from - parity + 1) / 2);
        const int last = std::min (p0, (to - parity) / 2);
        const int lags = last - first + 1;
        if (lags <= 0)
            continue;

        const float* const a = reversed + (windowSize - 1 - p0) + first;
        const float* const b = x + (p0 + parity) + first;

        for (int m = lagSums (a, b, lags, span, sums); m < lags; ++m)
            sums[m] = lagSum (a + m, b + m, span);

        for (int k = 0; k < lags; ++k)
            d[parity + 2 * (first + k)] = sums[k];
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

// The search reads the normalised difference from the shortest lags up and mostly
// stops at the first dip, so the lags are worked out a block at a time as it reads
// them. A lag's value does not depend on the block it was worked out in, nor does the
// running sum, which is added in order of tau either way.
int Doubler::searchLag() noexcept
{
    const float* const x = yinWindow.data();
    for (int k = 0; k < windowSize; ++k)
        yinReversed[(std::size_t) k] = x[windowSize - 1 - k];
    yinCmnd[0] = 1.0f;
    yinReady = 0;
    yinRunning = 0.0;

    for (int tau = minLag; tau <= maxLag; ++tau)
    {
        if (cmndAt (tau) < firstDipThreshold)
        {
            int lag = tau;
            while (lag < maxLag && cmndAt (lag) > cmndAt (lag + 1))
                ++lag;
            return lag;
        }
    }

    // No dip: every lag is worked out by now, and the deepest one is taken.
    cmndAt (maxLag);
    const float* const cmnd = yinCmnd.data();
    int best = minLag;
    for (int tau = minLag + 1; tau <= maxLag; ++tau)
        if (cmnd[tau] < cmnd[best])
            best = tau;
    return cmnd[best] < fallbackThreshold ? best : 0;
}

float Doubler::cmndAt (int tau) noexcept
{
    if (tau > yinReady)
        extendLags (tau);
    return yinCmnd[(std::size_t) tau];
}

void Doubler::extendLags (int tau) noexcept
{
    constexpr int lagBlock = 128;
    const int from = yinReady + 1;
    const int to = std::min ((int) maxLag, std::max (tau, yinReady + lagBlock));
    float* const d = yinDifference.data();
    float* const cmnd = yinCmnd.data();
    differenceFunction (yinWindow.data(), yinReversed.data(), yinAccumulator.data(), d, maxLag,
                        windowSize - maxLag, from, to);

    for (int t = from; t <= to; ++t)
    {
        yinRunning += d[t];
        cmnd[t] = yinRunning > 0.0 ? (float) ((double) (d[t] * (float) t) / yinRunning) : 1.0f;
    }
    yinReady = to;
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

    // A window at or below the level gate is unvoiced whatever lag it has: the search
    // is the tracker's whole cost and is only made for a window above the gate.
    int lag = levelDb > levelGateDb ? searchLag() : 0;
    const bool voiced = lag > 0;
    float period = 0.0f;

    if (voiced)
    {
        const auto cmndNear = [this] (int c) { return cmndAt (c <= 0 ? 1 : std::min (c, maxLag)); };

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
            const float a = cmndAt (lag - 1), b = cmndAt (lag), c = cmndAt (lag + 1);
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
