#pragma once

namespace virelune
{

struct PanGains
{
    float left = 1.0f;
    float right = 1.0f;
};

// Gains for a place from -1 (hard left) to +1 (hard right). `law` picks how deep the
// middle sits: index 0 is the -3 dB law, 1 the -4.5 dB law, 2 the -6 dB law. Whatever the
// law, a source in the middle comes out of both sides at unity gain.
PanGains panGains (float position, int law) noexcept;

} // namespace virelune
