#include "engine/Doubler.h"

// Placeholder bodies: no pitch is tracked yet.
namespace virelune
{

void Doubler::feedPitch (float) noexcept {}

void Doubler::analyseFrame() noexcept {}

bool Doubler::periodAt (double, float&) const noexcept { return false; }

} // namespace virelune
