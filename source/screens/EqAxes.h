#pragma once

#include "screens/EqScreen.h"

// The EQ plot's axes, each kept with its inverse so that what the mouse reads is what
// was drawn: frequency on a logarithmic scale across the plot, the response and the
// band's gain around its middle line, and the spectra's level from its bottom.
namespace eqscreen
{

struct Axes
{
    // 20 Hz at the plot's left, a thousand times that at its right.
    static constexpr float lowestHz = 20.0f;
    static constexpr float hzSpan = 1000.0f;
    // The response and the gain: this far above and below the middle line.
    static constexpr float levelRangeDb = 18.0f;

    float plotWidth = 0.0f, plotHeight = 0.0f; // W, H
    float bottom = 8.0f, right = 40.0f, centreY = 8.0f;

    // The plot of a screen w by h.
    static Axes of (float w, float h) noexcept;

    float x (double hz) const noexcept;
    // The frequency at x: the lowest left of the plot, the highest right of it.
    float hzAt (float x) const noexcept;
    // The frequency a fraction of the way across the plot.
    static float hzAcross (float fraction) noexcept;

    float levelY (float db) const noexcept;   // clamped to the plot
    float levelDbAt (float y) const noexcept; // not clamped

    float spectrumY (float db) const noexcept; // -96 dB to 0 dB
    float bandX (int band) const noexcept;     // the spectra's bands, evenly across the plot

    bool empty() const noexcept { return plotWidth <= 0.0f || plotHeight <= 0.0f; }
};

} // namespace eqscreen
