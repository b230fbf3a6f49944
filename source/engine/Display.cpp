/*
 * Turns the engine's audio into spectra, stereo meters and voice readings. prepareDisplay builds
 * the transform tables, window and band edges; until it has run, tapSpectra finds an empty ring
 * and does nothing. After that, tapSpectra fills two rings sample by sample and once per hop
 * copies them, windowed, into work buffers. advanceSpectra then does one piece of the transforms
 * per call, which spreads their cost over many samples. spectrumStep links the two: -1 when idle,
 * otherwise the next piece to do. meterOutput keeps the running averages that publishCorrelation
 * turns into one figure.
 */
#include "engine/Doubler.h"
#include "engine/MathConstants.h"
#include "engine/VectorClones.h"

#include <algorithm>
#include <cmath>

// Everything the editor shows is written here: each array with plain (relaxed) stores,
// then its counter is published, so a reader that acquires the counter sees the data.
namespace virelune
{

namespace
{

// Counters wrap instead of overflowing; readers only compare them for change.
std::int32_t nextCount (std::int32_t count) noexcept
{
    return (std::int32_t) ((std::uint32_t) count + 1u);
}

float bandCentreHz (int band) noexcept
{
    // Equal steps of band are equal frequency ratios: band 0 gives 20 Hz, band 191 gives 20 kHz.
    return 20.0f * std::pow (1000.0f, (float) band / 191.0f);
}
} // namespace

// The stage runs, the bit reversal and the ring masks elsewhere all need n to be a power of two.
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
        // The negative sine makes this the forward transform, e^(-i angle).
        sinTable[k] = (float) -std::sin (angle);
    }

    // The stage with half-size h owns entries h to 2h - 1, so the runs 1, 2-3, 4-7 and so on fit
    // in n entries without overlap. With n = 8 and h = 2 the stride is 2, and entries 2 and 3 take
    // twiddles 0 and 2.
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
        // Mirrors the index bits: with n = 8, k = 1 (001) becomes 4 (100).
        int reversed = 0;
        for (int b = 0; b < bits; ++b)
            reversed |= ((k >> b) & 1) << (bits - 1 - b);
        bitReverse[(std::size_t) k] = reversed;
    }
}

namespace
{
// One radix-2 stage. Each butterfly reads its twiddle from its stage's own run of the
// tables, so the butterflies of a block run side by side.
VIRELUNE_VECTOR_CLONES
void butterflies (float* __restrict re, float* __restrict im, int n, int half,
                  const float* __restrict stageCos, const float* __restrict stageSin) noexcept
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
            // Both parts of the twiddled B value are taken before reB and imB are overwritten, and
            // B is written before A because it needs the old A.
            const float tr = reB[i] * cr[i] - imB[i] * ci[i];
            const float ti = reB[i] * ci[i] + imB[i] * cr[i];
            reB[i] = reA[i] - tr;
            imB[i] = imA[i] - ti;
            reA[i] += tr;
            imA[i] += ti;
        }
    }
}
} // namespace

int Doubler::Fft::stageCount() const noexcept
{
    int stages = 0;
    for (int half = 1; half < size; half <<= 1)
        ++stages;
    return stages;
}

void Doubler::Fft::reorder (float* re, float* im) const noexcept
{
    for (int i = 0; i < size; ++i)
    {
        const int j = bitReverse[(std::size_t) i];
        // Reversal is its own inverse, so each pair comes up twice; swapping only when i < j keeps
        // the second visit from undoing the first.
        if (i < j)
        {
            std::swap (re[i], re[j]);
            std::swap (im[i], im[j]);
        }
    }
}

// Works in place on reordered data, and the stages must run in rising index order, since each
// combines the blocks of the one before.
void Doubler::Fft::stage (float* re, float* im, int index) const noexcept
{
    butterflies (re, im, size, 1 << index, stageCos.data(), stageSin.data());
}

void Doubler::Fft::forward (float* re, float* im) const noexcept
{
    if (size <= 0)
        return;
    reorder (re, im);
    for (int index = 0, stages = stageCount(); index < stages; ++index)
        stage (re, im, index);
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
        // A Hann window, which fades both ends of the snapshot to limit leakage between bins.
        window[i] = (float) (0.5 - 0.5 * std::cos (twoPi * (double) i / (double) n));
        windowSum += window[i];
    }
    // A sine of amplitude A centred on a bin gives a magnitude of A times windowSum / 2, so this
    // factor brings a full-scale sine to 0 dB.
    windowNorm = (float) (2.0 / windowSum);

    leadTap.assign (size, 0.0f);
    doublesTap.assign (size, 0.0f);
    fftRe.assign (size, 0.0f);
    fftIm.assign (size, 0.0f);
    pendingRe.assign (size, 0.0f);
    pendingIm.assign (size, 0.0f);
    spectrumStep = -1;

    const double binHz = sampleRate.load() / (double) n;
    for (int b = 0; b < bandCount; ++b)
    {
        const double centre = bandCentreHz (b);
        // Neighbouring bands meet at the geometric mean of their centres. Rounding outwards gives
        // even a band narrower than a bin something to read: with 10 Hz bins, band 0 spans 20 to
        // about 20.4 Hz and reads bins 2 and 3.
        const double lower = b == 0 ? 20.0 : std::sqrt ((double) bandCentreHz (b - 1) * centre);
        const double upper = b == bandCount - 1 ? 20000.0 : std::sqrt (centre * (double) bandCentreHz (b + 1));
        const int low = (int) std::floor (lower / binHz);
        const int high = std::max (low, (int) std::ceil (upper / binHz));
        // Bands above half the sample rate all fall back to the last bin, n / 2.
        bandLow[b] = std::clamp (low, 0, n / 2);
        bandHigh[b] = std::clamp (high, 0, n / 2);
    }
}

void Doubler::resetDisplay() noexcept
{
    // Spectra of the history before the reset are still shown, as if made at once.
    while (spectrumStep >= 0)
        advanceSpectra();

    std::fill (leadTap.begin(), leadTap.end(), 0.0f);
    std::fill (doublesTap.begin(), doublesTap.end(), 0.0f);
    tapWritten = 0;
    spectrumPhase = 0;
    meterLeft = meterRight = meterCross = 0.0f;
    goniometerPhase = 0;
}

namespace
{
// A tap ring, oldest sample first, windowed.
void windowedCopy (const std::vector<float>& tap, std::int64_t written, const std::vector<float>& window,
                   float* re, float* im) noexcept
{
    const auto n = (std::int64_t) tap.size();
    for (std::int64_t k = 0; k < n; ++k)
    {
        // The slot at written is the next to be overwritten, hence the oldest. With n = 8 and
        // written = 10, k = 0 reads slot 2 and k = 7 reads slot 1, the newest.
        re[k] = tap[(std::size_t) ((written + k) & (n - 1))] * window[(std::size_t) k];
        im[k] = 0.0f;
    }
}

// The largest bin power of each band, in dB.
void bandLevels (const float* re, const float* im, const std::int32_t* bandLow, const std::int32_t* bandHigh,
                 float norm, Published<float>* bands) noexcept
{
    for (int b = 0; b < Doubler::bandCount; ++b)
    {
        float power = 0.0f;
        // Comparing powers leaves one square root per band, and a NaN bin never wins the
        // comparison.
        for (int k = bandLow[b]; k <= bandHigh[b]; ++k)
            power = std::max (power, re[k] * re[k] + im[k] * im[k]);
        // The added 1e-7 keeps the logarithm finite, so silence reads -140 dB.
        bands[b].store (20.0f * std::log10 (std::sqrt (power) * norm + 1e-7f));
    }
}
} // namespace

void Doubler::tapSpectra (float mono, float busL, float busR) noexcept
{
    const auto n = (std::int64_t) leadTap.size();
    if (n == 0)
        return;

    const auto slot = (std::size_t) (tapWritten & (n - 1));
    leadTap[slot] = mono;
    doublesTap[slot] = 0.5f * (busL + busR);
    ++tapWritten;

    if (spectrumStep >= 0)
        advanceSpectra();

    if (++spectrumPhase < spectrumHop)
        return;
    spectrumPhase = 0;

    // A pair still unfinished when the next hop arrives is completed here, because the copies
    // below overwrite its work buffers.
    while (spectrumStep >= 0)
        advanceSpectra();
    windowedCopy (leadTap, tapWritten, window, fftRe.data(), fftIm.data());
    windowedCopy (doublesTap, tapWritten, window, pendingRe.data(), pendingIm.data());
    spectrumStep = 0;
}

// One piece of the pending pair of spectra: for the lead, then for the doubles, the
// reordering, each stage of the transform and the band levels; then the counter.
void Doubler::advanceSpectra() noexcept
{
    // With 10 stages a spectrum takes 12 pieces: steps 0 to 11 are the lead's, 12 to 23 the
    // doubles', and step 12 is piece 0 again.
    const int stages = fft.stageCount();
    const int perSpectrum = stages + 2;
    const bool lead = spectrumStep < perSpectrum;
    const int piece = lead ? spectrumStep : spectrumStep - perSpectrum;
    float* const re = lead ? fftRe.data() : pendingRe.data();
    float* const im = lead ? fftIm.data() : pendingIm.data();

    if (piece == 0)
        fft.reorder (re, im);
    else if (piece <= stages)
        fft.stage (re, im, piece - 1);
    else
        bandLevels (re, im, bandLow, bandHigh, windowNorm, lead ? leadSpectrum : doublesSpectrum);

    if (++spectrumStep == 2 * perSpectrum)
    {
        spectrumStep = -1;
        spectrumCount.publish (nextCount (spectrumCount.load()));
    }
}

void Doubler::meterOutput (float L, float R) noexcept
{
    // All three averages share one coefficient, so they cover the same stretch of signal and their
    // ratio is a true correlation.
    meterLeft += (L * L - meterLeft) * meterCoef;
    meterRight += (R * R - meterRight) * meterCoef;
    meterCross += (L * R - meterCross) * meterCoef;

    if (++goniometerPhase < goniometerDecimation)
        return;
    goniometerPhase = 0;

    const std::uint32_t count = goniometerCount.load();
    // The count runs on freely and the mask picks the slot, which needs goniometerSize to be a
    // power of two.
    const auto slot = (std::size_t) (count & (std::uint32_t) (goniometerSize - 1));
    goniometerLeft[slot].store (L);
    goniometerRight[slot].store (R);
    goniometerCount.publish (count + 1);
}

void Doubler::writeMonitorFrame (std::int64_t t, int rendered) noexcept
{
    const std::int32_t count = monitorCount.load();
    // The mask also clears the sign bit, so a count that has wrapped to negative still gives a
    // valid slot.
    auto& frame = monitor[count & (monitorSize - 1)];

    float period = 0.0f;
    // The period is looked up baseDelay samples back, and a zero one is rejected before the
    // division below; 0 Hz stands for unvoiced.
    const bool voiced = periodAt ((double) (t - baseDelay), period) && period > 0.0f;
    frame.leadHz.store (voiced ? (float) sampleRate.load() / period : 0.0f);

    for (int v = 0; v < maxVoices; ++v)
    {
        const auto& voice = voices[v];
        // Voices from rendered upwards show 0 Hz instead of the last pitch they held.
        frame.doubleHz[v].store (v < rendered ? voice.pitchHz : 0.0f);
        frame.timingMs[v].store (voice.timingMs);
        frame.pitchCents[v].store (voice.pitchCents);
    }

    monitorCount.publish (nextCount (count));
}

void Doubler::publishCorrelation() noexcept
{
    // Equal channels give 1, opposite ones -1. The small constant turns the 0 / 0 of silence into
    // 0, and the clamp takes off rounding beyond the range.
    const float c = meterCross / std::sqrt (meterLeft * meterRight + 1e-12f);
    // Meters that overflowed on a wild bypassed input give no correlation, not a NaN.
    correlation.store (std::isfinite (c) ? std::clamp (c, -1.0f, 1.0f) : 0.0f);
}

} // namespace virelune
