#pragma once

namespace virelune
{

struct PanGains
{
    float left = 1.0f;
    float right = 1.0f;
};

// position -1 (left) .. +1 (right); law 0 "-3 dB", 1 "-4.5 dB", 2 "-6 dB".
// A centred source keeps unity gain in both channels for every law.
PanGains panGains (float position, int law) noexcept;

} // namespace virelune
