#include "support/PinkNoise.h"

#include "support/Signals.h"

#include <cmath>

namespace testsignals
{

std::vector<float> pinkNoise (int length, double rmsDb, std::uint64_t seed)
{
    // Voss-McCartney: row r holds a random value renewed every 2^r samples; their sum,
    // plus fresh white noise, falls by about 3 dB per octave over the rows' range.
    constexpr int rowCount = 16;
    const auto white = whiteNoise (length * 2 + rowCount, 1.0f, seed);
    std::size_t next = 0;
    double rows[rowCount] {};
    double running = 0.0;
    for (auto& row : rows)
    {
        row = white[next++];
        running += row;
    }

    std::vector<float> out ((std::size_t) length);
    double sum = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const auto counter = (unsigned) i + 1u;
        int r = 0;
        while (r < rowCount - 1 && ((counter >> r) & 1u) == 0)
            ++r;
        running -= rows[r];
        rows[r] = white[next++];
        running += rows[r];

        const double pink = running + white[next++];
        out[(std::size_t) i] = (float) pink;
        sum += pink * pink;
    }

    const double rms = length > 0 ? std::sqrt (sum / length) : 0.0;
    const double scale = rms > 0.0 ? std::pow (10.0, rmsDb / 20.0) / rms : 0.0;
    for (auto& sample : out)
        sample = (float) (sample * scale);
    return out;
}

} // namespace testsignals
