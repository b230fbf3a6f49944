/*
 * Decides whether a LEARN result is usable, refusing it at the first value that is not finite or
 * lies outside its range.
 */
#include "learn/LearnResult.h"

#include <cmath>

namespace virelune::learn
{
namespace
{
// Both ends count as inside: for sHarm 100 passes and 100.5 does not.
bool within (float value, float low, float high) noexcept
{
    return std::isfinite (value) && value >= low && value <= high;
}
} // namespace

bool isUsable (const Result& result) noexcept
{
    if (! result.ok)
        return false;

    // Names the double fields of Result by hand, so a field added there goes unchecked until it is
    // listed here too.
    for (double measure : { result.voiced, result.total, result.jitter, result.shimmer, result.hnr, result.pitchLo,
                            result.pitchHi, result.vibrato, result.sibEx, result.sibSec, result.dynSd, result.lufs })
        if (! std::isfinite (measure))
            return false;

    for (const auto& check : result.checks)
        if (! std::isfinite (check.value) || ! std::isfinite (check.limit))
            return false;

    return within (result.sHarm, 0.0f, 100.0f)
        && within (result.sSib, 0.0f, 12.0f)
        && within (result.sDyn, 0.0f, 6.0f)
        && within (result.sPitch, 0.0f, 100.0f)
        && within (result.sBreath, 0.0f, 0.06f);
}

} // namespace virelune::learn
