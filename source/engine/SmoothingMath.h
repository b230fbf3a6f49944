#pragma once

#include "engine/MathConstants.h"

#include <cmath>

namespace virelune
{

// The coefficient of a one-pole smoother that covers 1 - 1/e of a step in `seconds`.
inline double onePoleForTime (double seconds, double fs) noexcept
{
    return 1.0 - std::exp (-1.0 / (seconds * fs));
}

// log(cosh(v)), written so that it neither overflows nor loses the small values of
// large arguments.
inline double logCosh (double v) noexcept
{
    const double a = std::abs (v);
    return a + std::log1p (std::exp (-2.0 * a)) - ln2;
}

} // namespace virelune
