#include "engine/Doubler.h"

#include <algorithm>
#include <cmath>

// Everything the editor shows is written here: each array with plain (relaxed) stores,
// then its counter is published, so a reader that acquires the counter sees the data.
namespace virelune
{

namespace
{
constexpr double twoPi = 6.283185307179586;

// Counters wrap instead of overflowing; readers only compare them for change.
std::int32_t nextCount (std::int32_t count) noexcept
{
    return (std::int32_t) ((std::uint32_t) count + 1u);
}

float bandCentreHz (int band) noexcept
{
    return 20.0f * std::pow (1000.0f, (float) band / 191.0f);
}
} // namespace

void Doubler::Fft::prepare (int n)
{
    size = n;
    const auto half = (std::size_t) std::max (0, n / 2);
    cosTable.assign (half, 0.0f);
    sinTable.assign (half, 0.0f);
    bitReverse.assign ((std::size_t) std::max (0, n), 0);

    for (std::size_t k = 0; k < half; ++k)
    {
        const double angle = twoPi * (double) k / (double) n;
        cosTable[k] = (float) std::cos (angle);
        sinTable[k] = (float) -std::sin (angle);
    }

    stageCos.assign ((std::size_t) std::max (0, n), 0.0f);
    stageSin.assign ((std::size_t) std::max (0, n), 0.0f);
    for (int h = 1; h < n; h <<= 1)
    {
        const int stride = n / (2 * h);
        for (int i = 0; i < h; ++i)
        {
            stageCos[(std::size_t) (h + i)] = cosTable[(std::size_t) (i * stride)];
            stageSin[(std::size_t) (h + i)] = sinTable[(std::size_t) (i * stride)];
        }
    }

    int bits = 0;
    while ((1 << bits) < n)
        ++bits;
    for (int k = 0; k < n; ++k)
    {
        int reversed = 0;
        for (int b = 0; b < bits; ++b)
            reversed |= ((k >> b) & 1) << (bits - 1 - b);
        bitReverse[(std::size_t) k] = reversed;
    }
}

namespace
{
// The radix-2 stages. Each butterfly reads its twiddle from its stage's own run of the
// tables, so the butterflies of a block run side by side.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__)
__attribute__ ((target_clones ("avx2", "default")))
#endif
void butterflies (float* __restrict re, float* __restrict im, int n,
                  const float* __restrict stageCos, const float* __restrict stageSin) noexcept
{
    for (int half = 1; half < n; half <<= 1)
    {
        const float* const cr = stageCos + half;
        const float* const ci = stageSin + half;
        for (int k = 0; k < n; k += 2 * half)
        {
            float* const reA = re + k;
            float* const imA = im + k;
            float* const reB = reA + half;
            float* const imB = imA + half;
            for (int i = 0; i < half; ++i)
            {
                const float tr = reB[i] * cr[i] - imB[i] * ci[i];
                const float ti = reB[i] * ci[i] + imB[i] * cr[i];
                reB[i] = reA[i] - tr;
                imB[i] = imA[i] - ti;
                reA[i] += tr;
                imA[i] += ti;
            }
        }
    }
}
} // namespace

void Doubler::Fft::forward (float* re, float* im) const noexcept
{
    const int n = size;
    if (n <= 0)
        return;

    for (int i = 0; i < n; ++i)
    {
        const int j = bitReverse[(std::size_t) i];
        if (i < j)
        {
            std::swap (re[i], re[j]);
            std::swap (im[i], im[j]);
        }
    }

    butterflies (re, im, n, stageCos.data(), stageSin.data());
}

void Doubler::prepareDisplay()
{
    const int n = fftSize;
    const auto size = (std::size_t) n;
    fft.prepare (n);

    window.assign (size, 0.0f);
    double windowSum = 0.0;
    for (std::size_t i = 0; i < size; ++i)
    {
        window[i] = (float) (0.5 - 0.5 * std::cos (twoPi * (double) i / (double) n));
        windowSum += window[i];
    }
    windowNorm = (float) (2.0 / windowSum);

    leadTap.assign (size, 0.0f);
    doublesTap.assign (size, 0.0f);
    fftRe.assign (size, 0.0f);
    fftIm.assign (size, 0.0f);

    const double binHz = sampleRate.load() / (double) n;
    for (int b = 0; b < bandCount; ++b)
    {
        const double centre = bandCentreHz (b);
        const double lower = b == 0 ? 20.0 : std::sqrt ((double) bandCentreHz (b - 1) * centre);
        const double upper = b == bandCount - 1 ? 20000.0 : std::sqrt (centre * (double) bandCentreHz (b + 1));
        const int low = (int) std::floor (lower / binHz);
        const int high = std::max (low, (int) std::ceil (upper / binHz));
        bandLow[b] = std::clamp (low, 0, n / 2);
        bandHigh[b] = std::clamp (high, 0, n / 2);
    }
}

void Doubler::resetDisplay() noexcept
{
    std::fill (leadTap.begin(), leadTap.end(), 0.0f);
    std::fill (doublesTap.begin(), doublesTap.end(), 0.0f);
    tapWritten = 0;
    spectrumPhase = 0;
    meterLeft = meterRight = meterCross = 0.0f;
    goniometerPhase = 0;
}

namespace
{
// Band levels of one tap ring: oldest sample first, windowed, transformed, and the
// largest bin power of each band in dB.
void spectrumOf (const std::vector<float>& tap, std::int64_t written, const std::vector<float>& window,
                 const Doubler::Fft& fft, std::vector<float>& re, std::vector<float>& im,
                 const std::int32_t* bandLow, const std::int32_t* bandHigh, float norm,
                 Published<float>* bands) noexcept
{
    const auto n = (std::int64_t) tap.size();
    for (std::int64_t k = 0; k < n; ++k)
    {
        re[(std::size_t) k] = tap[(std::size_t) ((written + k) % n)] * window[(std::size_t) k];
        im[(std::size_t) k] = 0.0f;
    }

    fft.forward (re.data(), im.data());

    for (int b = 0; b < Doubler::bandCount; ++b)
    {
        float power = 0.0f;
        for (int k = bandLow[b]; k <= bandHigh[b]; ++k)
            power = std::max (power, re[(std::size_t) k] * re[(std::size_t) k] + im[(std::size_t) k] * im[(std::size_t) k]);
        bands[b].store (20.0f * std::log10 (std::sqrt (power) * norm + 1e-7f));
    }
}
} // namespace

void Doubler::tapSpectra (float mono, float busL, float busR) noexcept
{
    const auto n = (std::int64_t) leadTap.size();
    if (n == 0)
        return;

    const auto slot = (std::size_t) (tapWritten % n);
    leadTap[slot] = mono;
    doublesTap[slot] = 0.5f * (busL + busR);
    ++tapWritten;

    if (++spectrumPhase < spectrumHop)
        return;
    spectrumPhase = 0;

    spectrumOf (leadTap, tapWritten, window, fft, fftRe, fftIm, bandLow, bandHigh, windowNorm, leadSpectrum);
    spectrumOf (doublesTap, tapWritten, window, fft, fftRe, fftIm, bandLow, bandHigh, windowNorm, doublesSpectrum);
    spectrumCount.publish (nextCount (spectrumCount.load()));
}

void Doubler::meterOutput (float L, float R) noexcept
{
    meterLeft += (L * L - meterLeft) * meterCoef;
    meterRight += (R * R - meterRight) * meterCoef;
    meterCross += (L * R - meterCross) * meterCoef;

    if (++goniometerPhase < goniometerDecimation)
        return;
    goniometerPhase = 0;

    const std::uint32_t count = goniometerCount.load();
    const auto slot = (std::size_t) (count & (std::uint32_t) (goniometerSize - 1));
    goniometerLeft[slot].store (L);
    goniometerRight[slot].store (R);
    goniometerCount.publish (count + 1);
}

void Doubler::writeMonitorFrame (std::int64_t t, int rendered) noexcept
{
    const std::int32_t count = monitorCount.load();
    auto& frame = monitor[count & (monitorSize - 1)];

    float period = 0.0f;
    const bool voiced = periodAt ((double) (t - baseDelay), period) && period > 0.0f;
    frame.leadHz.store (voiced ? (float) sampleRate.load() / period : 0.0f);

    for (int v = 0; v < maxVoices; ++v)
    {
        const auto& voice = voices[v];
        frame.doubleHz[v].store (v < rendered ? voice.pitchHz : 0.0f);
        frame.timingMs[v].store (voice.timingMs);
        frame.pitchCents[v].store (voice.pitchCents);
    }

    monitorCount.publish (nextCount (count));
}

void Doubler::publishCorrelation() noexcept
{
    const float c = meterCross / std::sqrt (meterLeft * meterRight + 1e-12f);
    // Meters that overflowed on a wild bypassed input give no correlation, not a NaN.
    correlation.store (std::isfinite (c) ? std::clamp (c, -1.0f, 1.0f) : 0.0f);
}

} // namespace virelune
