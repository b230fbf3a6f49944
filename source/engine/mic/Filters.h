#pragma once

#include <cmath>
#include <cstdint>

// The second-order filter pieces the engine builds its equalisers from. A Band
// states what a filter should do, designBand turns it into biquad coefficients, and
// Biquad (or the first-order Shelf) runs them sample by sample. Users: MicChain's
// microphone curves, the source correction that undoes the lead's microphone, the
// doubles' bus EQ and cuts, and the all-passes that keep the two doubles apart.
namespace virelune::mic
{

struct Band
{
    std::int32_t type = 0; // designBand's cases: 0 low shelf, 1 high shelf, 2 bell, 3 high-pass, 4 low-pass
    double freq = 0.0;
    double gainDb = 0.0;
    double q = 0.0;
};

struct Coefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// Second-order section in transposed direct form II, a0 normalised to 1.
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;

    double process (double x) noexcept
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    void setCoefficients (const Coefficients& c) noexcept
    {
        b0 = c.b0; b1 = c.b1; b2 = c.b2; a1 = c.a1; a2 = c.a2;
    }

    // An identity section whose states are exactly +0: it gives x + 0.0 and keeps its
    // states, for every finite x but -0, so such a sample can skip it.
    bool restsAsIdentity() const noexcept
    {
        return b0 == 1.0 && b1 == 0.0 && b2 == 0.0 && a1 == 0.0 && a2 == 0.0
            && z1 == 0.0 && z2 == 0.0 && ! std::signbit (z1) && ! std::signbit (z2);
    }

    bool passesUnchanged (double x) const noexcept
    {
        return restsAsIdentity() && (x != 0.0 || ! std::signbit (x));
    }

    void clearState() noexcept { z1 = z2 = 0.0; }
};

// First-order section (the proximity shelf).
struct Shelf
{
    double b0 = 1.0, b1 = 0.0, a1 = 0.0;
    double z = 0.0;

    double process (double x) noexcept
    {
        const double y = b0 * x + z;
        z = b1 * x - a1 * y;
        return y;
    }
};

// False when a design produced an infinity or a NaN (an extreme or missing setting):
// such coefficients would lodge in the section's state and never leave it.
inline bool isFinite (const Coefficients& c) noexcept
{
    return std::isfinite (c.b0) && std::isfinite (c.b1) && std::isfinite (c.b2)
        && std::isfinite (c.a1) && std::isfinite (c.a2);
}

// Audio EQ Cookbook designs; any unknown type gives the identity.
Coefficients designBand (const Band& band, double sampleRate) noexcept;

// Magnitude in dB of a section at angular frequency w (radians per sample),
// guarded so that it never divides by zero or takes the log of zero.
double magnitudeDb (const Coefficients& c, double w) noexcept;

} // namespace virelune::mic
