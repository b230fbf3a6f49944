#include "engine/Doubler.h"

// Placeholder bodies: each double is panned onto the bus as it is.
namespace virelune
{

void Doubler::colourAndPlace (int v, float y, std::int64_t, float, float& busL, float& busR) noexcept
{
    busL += panLeft[v] * y;
    busR += panRight[v] * y;
}

void Doubler::advanceAllpasses (float) noexcept {}

} // namespace virelune
