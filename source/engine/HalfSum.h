#pragma once

#include <cmath>

namespace virelune
{

// The mean of two samples, (a + b) / 2. Summing first is the usual order, and the
// result is the same wherever the sum stays finite; two finite samples near the float
// range overflow it, so they are halved before they are added instead.
inline float halfSum (float a, float b) noexcept
{
    const float sum = a + b;
    return std::isfinite (sum) ? 0.5f * sum : 0.5f * a + 0.5f * b;
}

} // namespace virelune
