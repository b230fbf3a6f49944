#pragma once

#include <vector>

// Comparison helpers for the tests: delays, residuals and levels.
namespace testanalysis
{

// The lag (0..maxLag) at which b best matches a delayed: b[i] ~ a[i - lag].
// Compares from sample `from` on.
int bestLag (const std::vector<float>& a, const std::vector<float>& b, int maxLag, int from = 0);

// Largest |b[i] - a[i - delay]| over i in [from, b.size()).
double residual (const std::vector<float>& a, const std::vector<float>& b, int delay, int from);

double rms (const std::vector<float>& x, int from = 0, int to = -1);
double rmsDb (const std::vector<float>& x, int from = 0, int to = -1);
double peak (const std::vector<float>& x, int from = 0, int to = -1);

bool allFinite (const std::vector<float>& x);

// Magnitude in dB of the DFT of x (Hann windowed, from `from`, `length` samples) at hz.
double toneLevelDb (const std::vector<float>& x, double hz, double sampleRate, int from, int length);

} // namespace testanalysis
