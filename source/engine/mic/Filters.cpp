/*
 * Designs second-order filter sections and measures their response. designBand turns a band's
 * frequency, gain and Q into coefficients scaled so that a0 is 1, and magnitudeDb relies on that
 * scaling when it evaluates them at one frequency. Neither keeps state.
 */
#include "engine/mic/Filters.h"
#include "engine/MathConstants.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace virelune::mic
{

Coefficients designBand (const Band& band, double sampleRate) noexcept
{
    // Staying below half the sample rate keeps s, and with it alpha, positive for a positive Q; at
    // 48 kHz the ceiling is 21600 Hz.
    const double f0 = band.freq < 10.0 ? 10.0 : std::min (0.45 * sampleRate, band.freq);
    const double w0 = twoPi * f0 / sampleRate;
    const double c = std::cos (w0);
    const double s = std::sin (w0);
    // Dividing by 40 gives the square root of the linear gain, because the peak and shelf formulas
    // apply A twice: 6 dB gives A = 1.413 and a gain of 1.995.
    const double A = std::pow (10.0, band.gainDb / 40.0);
    const double alpha = s / (2.0 * band.q);
    const double rootA2Alpha = 2.0 * std::sqrt (A) * alpha;

    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;

    switch (band.type)
    {
        case 0: // low shelf
            b0 = A * ((A + 1.0) - (A - 1.0) * c + rootA2Alpha);
            b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
            b2 = A * ((A + 1.0) - (A - 1.0) * c - rootA2Alpha);
            a0 = (A + 1.0) + (A - 1.0) * c + rootA2Alpha;
            a1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
            a2 = (A + 1.0) + (A - 1.0) * c - rootA2Alpha;
            break;
        case 1: // high shelf
            b0 = A * ((A + 1.0) + (A - 1.0) * c + rootA2Alpha);
            b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
            b2 = A * ((A + 1.0) + (A - 1.0) * c - rootA2Alpha);
            a0 = (A + 1.0) - (A - 1.0) * c + rootA2Alpha;
            a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
            a2 = (A + 1.0) - (A - 1.0) * c - rootA2Alpha;
            break;
        case 2: // peaking
            b0 = 1.0 + alpha * A;
            b1 = -2.0 * c;
            b2 = 1.0 - alpha * A;
            a0 = 1.0 + alpha / A;
            a1 = -2.0 * c;
            a2 = 1.0 - alpha / A;
            break;
        case 3: // high-pass
            // The numerator sums to zero, which blocks DC; gainDb plays no part here or in the
            // low-pass.
            b0 = (1.0 + c) / 2.0;
            b1 = -(1.0 + c);
            b2 = (1.0 + c) / 2.0;
            a0 = 1.0 + alpha;
            a1 = -2.0 * c;
            a2 = 1.0 - alpha;
            break;
        case 4: // low-pass
            b0 = (1.0 - c) / 2.0;
            b1 = 1.0 - c;
            b2 = (1.0 - c) / 2.0;
            a0 = 1.0 + alpha;
            a1 = -2.0 * c;
            a2 = 1.0 - alpha;
            break;
        default:
            return {};
    }

    // The order must match the member order of Coefficients.
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}

// w is in radians per sample, 2 pi f / sampleRate, as for w0 above.
double magnitudeDb (const Coefficients& c, double w) noexcept
{
    const std::complex<double> z1 = std::polar (1.0, -w);
    const std::complex<double> z2 = std::polar (1.0, -2.0 * w);
    const double num = std::abs (c.b0 + c.b1 * z1 + c.b2 * z2);
    const double den = std::abs (1.0 + c.a1 * z1 + c.a2 * z2);
    // The added 1e-12 makes an exact null read -240 dB instead of minus infinity.
    return 20.0 * std::log10 (num / std::max (1e-12, den) + 1e-12);
}

} // namespace virelune::mic
