#pragma once

#include <vector>

// Measuring what a system did to a broadband signal.
namespace testanalysis
{

// Gain in dB, at hz, of the system that turned x into y: the cross spectrum over the
// input's power, averaged over half-overlapping Hann-windowed segments of `segment`
// samples from `from` on. The input's own spectrum cancels, so white noise in gives
// the system's magnitude response.
double transferDb (const std::vector<float>& x, const std::vector<float>& y, double hz, double sampleRate,
                   int segment = 8192, int from = 0);

} // namespace testanalysis
