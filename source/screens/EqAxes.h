#pragma once

#include "screens/EqScreen.h"

#include <algorithm>
#include <cmath>

// The EQ plot's axes, each kept with its inverse so that what the mouse reads is what
// was drawn: frequency on a logarithmic scale across the plot, the response and the
// band's gain around its middle line, and the spectra's level from its bottom. Inline:
// a tick places every band of the spectra and the response through them.
namespace eqscreen
{

struct Axes
{
    // 20 Hz at the plot's left, a thousand times that at its right.
    static constexpr float lowestHz = 20.0f;
    static constexpr float hzSpan = 1000.0f;
    static constexpr float lnSpan = 6.9077554f; // ln hzSpan
    // The response and the gain: this far above and below the middle line.
    static constexpr float levelRangeDb = 18.0f;

    float plotWidth = 0.0f, plotHeight = 0.0f; // W, H
    float bottom = 8.0f, right = 40.0f, centreY = 8.0f;

    // The plot of a screen w by h.
    static Axes of (float w, float h) noexcept
    {
        Axes axes;
        axes.plotWidth = std::max (0.0f, std::max (0.0f, w - 20.0f) - 30.0f);
        axes.plotHeight = std::max (0.0f, std::max (0.0f, h - 16.0f) - 16.0f);
        axes.bottom = plotTop + axes.plotHeight;
        axes.right = plotLeft + axes.plotWidth;
        axes.centreY = plotTop + axes.plotHeight / 2.0f;
        return axes;
    }

    float x (double hz) const noexcept
    {
        return plotLeft + (float) std::log (hz / (double) lowestHz) / lnSpan * plotWidth;
    }
    // The frequency at x: the lowest left of the plot, the highest right of it.
    float hzAt (float x) const noexcept
    {
        const float t = (x - plotLeft) / plotWidth;
        return t < 0.0f ? lowestHz : hzAcross (std::min (1.0f, t));
    }
    // The frequency a fraction of the way across the plot.
    static float hzAcross (float fraction) noexcept { return lowestHz * std::pow (hzSpan, fraction); }

    // Clamped to the plot.
    float levelY (float db) const noexcept
    {
        return centreY - juce::jlimit (-levelRangeDb, levelRangeDb, db) * (plotHeight / 2.0f) / levelRangeDb;
    }
    // Not clamped.
    float levelDbAt (float y) const noexcept { return (centreY - y) / (plotHeight / 2.0f) * levelRangeDb; }

    // -96 dB at the bottom to 0 dB at the top.
    float spectrumY (float db) const noexcept
    {
        return bottom - juce::jlimit (0.0f, 1.0f, (db + 96.0f) / 96.0f) * plotHeight;
    }
    // The spectra's bands, evenly across the plot.
    float bandX (int band) const noexcept { return plotLeft + (float) band * plotWidth / (float) (bandCount - 1); }

    bool empty() const noexcept { return plotWidth <= 0.0f || plotHeight <= 0.0f; }
};

} // namespace eqscreen
