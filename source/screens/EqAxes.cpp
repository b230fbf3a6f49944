/*
 * Converts between positions on the EQ plot and the values they show: frequency logarithmically
 * across, response level from the middle line, spectrum level from the bottom. Axes::of works out
 * the sizes that the conversions read.
 */
#include "screens/EqAxes.h"

#include <algorithm>
#include <cmath>

namespace eqscreen
{

namespace
{
constexpr float lnSpan = 6.9077554f; // ln hzSpan
} // namespace

Axes Axes::of (float w, float h) noexcept
{
    Axes axes;
    axes.plotWidth = std::max (0.0f, std::max (0.0f, w - 20.0f) - 30.0f);
    axes.plotHeight = std::max (0.0f, std::max (0.0f, h - 16.0f) - 16.0f);
    axes.bottom = plotTop + axes.plotHeight;
    axes.right = plotLeft + axes.plotWidth;
    axes.centreY = plotTop + axes.plotHeight / 2.0f;
    return axes;
}

float Axes::x (double hz) const noexcept
{
    // The inverse of hzAt within the plot. 200 Hz is ten times lowestHz, and ln 10 / ln 1000 puts
    // it a third of the way across.
    return plotLeft + (float) std::log (hz / (double) lowestHz) / lnSpan * plotWidth;
}

float Axes::hzAt (float x) const noexcept
{
    const float t = (x - plotLeft) / plotWidth;
    return t < 0.0f ? lowestHz : hzAcross (std::min (1.0f, t));
}

float Axes::hzAcross (float fraction) noexcept
{
    return lowestHz * std::pow (hzSpan, fraction);
}

float Axes::levelY (float db) const noexcept
{
    // y grows downwards, so +9 dB of an 18 dB range lies a quarter of plotHeight above centreY.
    return centreY - juce::jlimit (-levelRangeDb, levelRangeDb, db) * (plotHeight / 2.0f) / levelRangeDb;
}

float Axes::levelDbAt (float y) const noexcept
{
    return (centreY - y) / (plotHeight / 2.0f) * levelRangeDb;
}

float Axes::spectrumY (float db) const noexcept
{
    return bottom - juce::jlimit (0.0f, 1.0f, (db + 96.0f) / 96.0f) * plotHeight;
}

float Axes::bandX (int band) const noexcept
{
    return plotLeft + (float) band * plotWidth / (float) (bandCount - 1);
}

} // namespace eqscreen
