#include "engine/Variation.h"

#include "engine/Doubler.h"

// Placeholder bodies until the drift is in: every double is the voice itself.
namespace virelune
{

std::uint64_t takeHash (int) noexcept { return 0; }
std::uint64_t voiceHash (int, int) noexcept { return 0; }
float hashUnit (std::uint64_t) noexcept { return 0.0f; }
float hashSigned (std::uint64_t) noexcept { return 0.0f; }
float valueNoise (std::uint64_t, std::uint64_t, double) noexcept { return 0.0f; }
float toneOffset (int, int, float) noexcept { return 0.0f; }

Variation variationAt (const Parameters&, int, int, double, double) noexcept { return {}; }

Variation Doubler::variationAt (const Parameters& p, int take, int voice, double t, double scale) noexcept
{
    return ::virelune::variationAt (p, take, voice, t, scale);
}

} // namespace virelune
