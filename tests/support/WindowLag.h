#pragma once

#include <vector>

// Delay measurement over a stretch of a signal, for delays that drift over time.
namespace testanalysis
{

// The lag in [minLag, maxLag] at which b[from .. to) best matches a delayed:
// b[i] ~ a[i - lag], by the largest plain cross-correlation.
int bestLagIn (const std::vector<float>& a, const std::vector<float>& b, int minLag, int maxLag, int from, int to);

} // namespace testanalysis
