#pragma once

#include "screens/CurveGeometry.h"
#include "screens/PitchView.h"

#include <algorithm>

// What the files of the SCOPE screen (PitchView*.cpp) share: where its plots lie, how
// its curves are stroked, and how many frames it keeps.
namespace pitchscreen
{

constexpr float plotLeft = 46.0f;
constexpr float plotTop = 8.0f;
constexpr float semitonesShown = 26.0f;
constexpr float unvoicedBelowHz = 40.0f;
constexpr int ringMask = PitchView::ringSize - 1;

// Stroke widths: the doubles' pitch, the lead and its glow (round joints), and the strip
// charts' curves over their glow (mitered).
constexpr float doubleWidth = 1.4f;
constexpr float leadWidth = 2.2f;
constexpr float leadGlowWidth = 3.5f * leadWidth;
constexpr float stripWidth = 1.4f;
constexpr float stripGlowWidth = 4.0f;

// How far around its panel the widest stroke of a curve reaches, with the slack.
constexpr float pitchInkMargin = curves::inkReachOf (leadGlowWidth, curves::Joints::round);
constexpr float stripInkMargin = curves::inkReachOf (stripGlowWidth, curves::Joints::mitered);

// Frames in four seconds of analysis hops, at most a full ring.
inline int fourSecondsOfFrames (double sampleRate, int hop) noexcept
{
    if (hop <= 0 || ! (sampleRate > 0.0))
        return 0;
    return (int) std::min ((double) PitchView::ringSize, 4.0 * sampleRate / (double) hop);
}

} // namespace pitchscreen
