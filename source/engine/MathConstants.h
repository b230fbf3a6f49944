/*
 * Holds double-precision constants for filter and window maths; single-precision code must cast
 * them.
 */
#pragma once

namespace virelune
{

inline constexpr double pi = 3.141592653589793;
inline constexpr double twoPi = 6.283185307179586;
inline constexpr double ln2 = 0.6931471805599453;

} // namespace virelune
