/*
 * Correlates output with input at one frequency, segment by segment, and turns the ratio of the
 * sums into decibels.
 */
#include "support/Transfer.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace testanalysis
{

double transferDb (const std::vector<float>& x, const std::vector<float>& y, double hz, double sampleRate,
                   int segment, int from)
{
    constexpr double twoPi = 6.283185307179586;
    const int length = (int) std::min (x.size(), y.size());

    // The Hann weight and the turn at hz depend only on the place in the segment.
    std::vector<std::complex<double>> turns ((std::size_t) std::max (segment, 0));
    for (int i = 0; i < segment; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (twoPi * i / segment);
        // The phase counts from the segment's start, not the signal's. That offset is the same in
        // X and Y and cancels in Y times the conjugate of X.
        turns[(std::size_t) i] = std::polar (w, -twoPi * hz * i / sampleRate);
    }

    std::complex<double> cross { 0.0, 0.0 };
    double inputPower = 0.0;
    for (int start = from; start + segment <= length; start += segment / 2)
    {
        std::complex<double> X { 0.0, 0.0 }, Y { 0.0, 0.0 };
        for (int i = 0; i < segment; ++i)
        {
            const auto& turn = turns[(std::size_t) i];
            X += (double) x[(std::size_t) (start + i)] * turn;
            Y += (double) y[(std::size_t) (start + i)] * turn;
        }
        cross += Y * std::conj (X);
        inputPower += std::norm (X);
    }
    // The two small floors keep silence finite: a cross sum of zero, also when no segment fits,
    // gives -600 dB.
    return 20.0 * std::log10 (std::abs (cross) / std::max (inputPower, 1e-300) + 1e-30);
}

} // namespace testanalysis
