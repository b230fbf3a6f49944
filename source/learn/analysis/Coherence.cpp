/*
 * Compares the voice with a rendered double and returns a score from 0 to 1. The voice is first
 * lined up with the double through the timing drift that Doubler reports for the same parameters.
 * Each steadily voiced block then adds the spectra of its overlapping segments into the sums held
 * by one Spectra, which is reused and must be cleared between blocks. The coherence is averaged
 * over the bins of a block, then over the blocks, so a loud block weighs no more than a quiet one.
 */
#include "learn/analysis/Checking.h"

#include "engine/Doubler.h"
#include "engine/MathConstants.h"

#include <algorithm>
#include <cmath>
#include <complex>

// How much of the voice the double still carries unchanged between 2 and 8 kHz: the
// magnitude-squared coherence of voice and double, Welch-averaged over 512-point
// segments of each 2048-sample stretch where the voice is steadily voiced.
namespace virelune::learn
{

namespace
{
constexpr std::size_t blockSize = 1024;
constexpr std::size_t segment = 512;
constexpr std::size_t bins = segment / 2 + 1;

struct Spectra
{
    Doubler::Fft fft;
    std::vector<float> window = std::vector<float> (segment);
    std::vector<float> re = std::vector<float> (segment), im = std::vector<float> (segment);
    std::vector<double> xx = std::vector<double> (bins), yy = std::vector<double> (bins);
    std::vector<std::complex<double>> xy = std::vector<std::complex<double>> (bins);
    std::vector<std::complex<double>> spectrumX = std::vector<std::complex<double>> (bins);

    Spectra()
    {
        fft.prepare ((int) segment);
        // A Hann window of period 512: 0 at k = 0, 0.5 at 128 and 1 at 256.
        for (std::size_t k = 0; k < segment; ++k)
            window[k] = (float) (0.5 - 0.5 * std::cos (twoPi * (double) k / (double) segment));
    }

    // The windowed DFT of 512 samples given by sampleAt, bins 0 .. 256.
    template <typename SampleAt>
    void transform (SampleAt&& sampleAt, std::vector<std::complex<double>>& spectrum)
    {
        // The transform works in place, so im still holds the previous spectrum and has to be
        // zeroed each time.
        for (std::size_t k = 0; k < segment; ++k)
        {
            re[k] = sampleAt (k) * window[k];
            im[k] = 0.0f;
        }
        fft.forward (re.data(), im.data());
        spectrum.resize (bins);
        for (std::size_t k = 0; k < bins; ++k)
            spectrum[k] = { re[k], im[k] };
    }
};
} // namespace

double coherence (const float* voice, std::size_t n, const std::vector<float>& doubled, const Parameters& rendered,
                  const Track& track, double sampleRate, const std::atomic<bool>* cancel, bool& cancelled)
{
    cancelled = false;
    const std::size_t blocks = n / blockSize;
    // A stretch spans two blocks, so fewer than 2048 samples leave nothing to measure. The size
    // test also keeps the reads of doubled inside it.
    if (n == 0 || blocks < 2 || doubled.size() < n)
        return 1.0;

    // The double plays its timing drift early or late; the voice is read shifted by
    // each block's drift so that the two line up.
    std::vector<long> offsets (blocks);
    // The drift is sampled at the middle of each block and rounded to whole samples.
    for (std::size_t b = 0; b < blocks; ++b)
        offsets[b] = std::lround (Doubler::variationAt (rendered, rendered.take, 0, (double) (b * blockSize + 512),
                                                        sampleRate).timing);
    const auto aligned = [&] (std::size_t j)
    {
        // The offset belongs to the sample's own block, so a segment across a block boundary uses
        // two offsets. A shift past either end of the recording reads silence.
        const long at = (long) j + offsets[std::min (j / blockSize, blocks - 1)];
        return at >= 0 && at < (long) n ? voice[at] : 0.0f;
    };

    // Stays below the Nyquist frequency at low rates: 7200 Hz at 16 kHz, but 8000 Hz at 48 kHz.
    const double top = std::min (0.45 * sampleRate, 8000.0);

    Spectra spectra;
    std::vector<std::complex<double>> spectrumY;
    double sum = 0.0;
    std::size_t measured = 0;
    // Stretches start every 1024 samples and overlap by half; stopping one block early leaves the
    // last one its full 2048 samples.
    for (std::size_t b = 0; b + 1 < blocks; ++b)
    {
        if (b % 16 == 0 && isCancelled (cancel))
        {
            cancelled = true;
            return 0.0;
        }

        // Maps the block's start to a frame of the track. The bound on frame + 1 comes first
        // because the tests after it read both frames.
        const auto frame = b * blockSize / (std::size_t) track.hop;
        if (! (frame + 1 < track.frames() && track.voiced (frame) && track.voiced (frame + 1)
               && track.level[frame] > -50.0f))
            continue;

        std::fill (spectra.xx.begin(), spectra.xx.end(), 0.0);
        std::fill (spectra.yy.begin(), spectra.yy.end(), 0.0);
        std::fill (spectra.xy.begin(), spectra.xy.end(), std::complex<double> {});
        const std::size_t start = b * blockSize;
        // Seven segments, at offsets 0 to 1536, with the last ending at sample 2048. Averaging
        // several is essential: with a single segment the ratio below would be 1 whatever the
        // signals.
        for (std::size_t o = 0; o <= 1536 && start + o + segment <= n; o += 256)
        {
            spectra.transform ([&] (std::size_t k) { return aligned (start + o + k); }, spectra.spectrumX);
            spectra.transform ([&] (std::size_t k) { return doubled[start + o + k]; }, spectrumY);
            for (std::size_t k = 0; k < bins; ++k)
            {
                const auto& X = spectra.spectrumX[k];
                const auto& Y = spectrumY[k];
                spectra.xx[k] += std::norm (X);
                spectra.yy[k] += std::norm (Y);
                spectra.xy[k] += X * std::conj (Y);
            }
        }

        double blockSum = 0.0;
        int counted = 0;
        for (std::size_t k = 0; k < bins; ++k)
        {
            // At 48 kHz the bins lie 93.75 Hz apart, so bins 22 to 85 are counted, 64 in all.
            const double hz = (double) k * sampleRate / (double) segment;
            if (hz < 2000.0 || hz > top)
                continue;
            // The small constant keeps a bin that is silent in either signal from dividing 0 by 0;
            // it then counts as 0.
            blockSum += std::norm (spectra.xy[k]) / (spectra.xx[k] * spectra.yy[k] + 1e-30);
            ++counted;
        }
        sum += counted > 0 ? blockSum / counted : 0.0;
        ++measured;
    }
    return measured > 0 ? sum / (double) measured : 1.0;
}

} // namespace virelune::learn
