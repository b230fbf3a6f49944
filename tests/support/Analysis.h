#pragma once

#include <vector>

// Comparison helpers for the tests: delays, residuals and levels.
namespace testanalysis
{

// The lag in [minLag, maxLag] at which b[from .. to) best matches a delayed:
// b[i] ~ a[i - lag], by the largest plain cross-correlation. For delays that drift
// over time, measured over a stretch of the signal.
int bestLagIn (const std::vector<float>& a, const std::vector<float>& b, int minLag, int maxLag, int from, int to);

// Largest |b[i] - a[i - delay]| over i in [from, b.size()).
double residual (const std::vector<float>& a, const std::vector<float>& b, int delay, int from);

double rms (const std::vector<float>& x, int from = 0, int to = -1);
double rmsDb (const std::vector<float>& x, int from = 0, int to = -1);
double peak (const std::vector<float>& x, int from = 0, int to = -1);

bool allFinite (const std::vector<float>& x);

// Magnitude in dB of the DFT of x (Hann windowed, from `from`, `length` samples) at hz.
double toneLevelDb (const std::vector<float>& x, double hz, double sampleRate, int from, int length);

} // namespace testanalysis
