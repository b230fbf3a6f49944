#include "engine/Doubler.h"

// Placeholder bodies: settings are kept, the source correction and bus filters pass.
namespace virelune
{

void Doubler::setParameters (const Parameters& p) noexcept { params = p; }

float Doubler::correctSource (float mono) noexcept { return mono; }

float Doubler::filterBus (int, float x) noexcept { return x; }

void Doubler::prepareSourceCorrection (double rate) noexcept
{
    sourceCorrection.sampleRate = rate;
    sourceCorrection.fadeStep = 1.0 / (0.02 * rate);
}

void Doubler::rebuildSourceCorrection() noexcept {}

float Doubler::fxResponseDb (const Parameters&, double, float) noexcept { return 0.0f; }

} // namespace virelune
