#include "learn/analysis/Checking.h"

#include <algorithm>
#include <cmath>

// The first values LEARN suggests, from the measures alone; the searches that follow
// adjust Harmonics and S on renders.
namespace virelune::learn
{

double levelTerm (double doublesDb) noexcept
{
    // 10^(1/10): adding this much power to a sum lifts it by one decibel.
    const double oneDbRise = 0.2589254117941673;
    const double power = std::pow (10.0, std::max (doublesDb, -60.0) / 10.0);
    return power > oneDbRise ? 10.0 * std::log10 (power / oneDbRise) : 0.0;
}

void suggestFirst (Result& result, const Parameters& user) noexcept
{
    // Irregular voices get doubles that are as irregular.
    const double a = (std::min (result.jitter, 1.0) + std::min (2.0 * result.shimmer, 1.0)) / 2.0;
    result.sHarm = (float) (a < 0.1 ? 10.0 : 100.0 * std::min (a, 1.0));

    // A breathy voice (low purity) gets more breath in its doubles.
    result.sBreath = (float) std::clamp (std::pow (10.0, -result.hnr / 20.0), 0.005, 0.03);

    // S lowers the doubles' sibilants by what their level adds and by what the voice's
    // own sibilants stand out, rounded up to half a dB.
    result.sSib = 0.0f;
    if (result.sibSec > 0.05)
    {
        const double s = 2.0 * (levelTerm (user.doubles) + std::clamp ((result.sibEx - 4.0) / 2.0, 0.0, 3.0));
        result.sSib = (float) std::clamp (std::ceil (s) / 2.0, 0.0, 12.0);
    }

    result.sDyn = (float) std::clamp (0.2 * result.dynSd, 0.5, 3.0);
    result.sPitch = (float) (result.vibrato > 4.0 ? std::clamp (result.vibrato / 2.0, 5.0, 20.0) : 8.0);
}

Check makeCheck (const char* name, double value, double limit, const char* unit)
{
    Check check;
    check.name = name;
    check.value = value;
    check.limit = limit;
    check.isMax = true;
    check.ok = value <= limit;
    check.unit = unit;
    return check;
}

} // namespace virelune::learn
