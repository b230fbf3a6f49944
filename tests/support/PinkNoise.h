#pragma once

#include <cstdint>
#include <vector>

namespace testsignals
{

// Pink noise (equal power per octave, from whiteNoise of the same seed) scaled to the
// given RMS level in dBFS over its whole length.
std::vector<float> pinkNoise (int length, double rmsDb, std::uint64_t seed = 1);

} // namespace testsignals
