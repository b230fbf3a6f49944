#pragma once

#include "screens/CurveGeometry.h"
#include "screens/PitchView.h"

// What the files of the SCOPE screen (PitchView*.cpp) share: where its plots lie, how
// its curves are stroked, and how many frames it keeps.
namespace pitchscreen
{

constexpr float plotLeft = 46.0f;
constexpr float plotTop = 8.0f;
constexpr float semitonesShown = 26.0f;
constexpr float unvoicedBelowHz = 40.0f;
constexpr int ringMask = PitchView::ringSize - 1;
static_assert ((PitchView::ringSize & ringMask) == 0, "the rings are indexed by a mask");

// How a curve is stroked, the same in the picture and drawn live: its width (in the
// screen's units), the alpha its voice's colour takes, its joints, and the samples the
// picture takes across each column.
struct Stroke
{
    float width = 1.0f;
    juce::uint8 alpha = 0xff;
    curves::Joints joints = curves::Joints::round;
    int samples = curves::samplesPerPixel;

    // `voice` (opaque) at this stroke's alpha.
    juce::Colour colourOf (juce::Colour voice) const { return voice.withAlpha (alpha); }
};

// The doubles' pitch, the lead over its glow (round joints), and in the strip charts each
// double over its glow (mitered).
constexpr float leadWidth = 2.2f;
constexpr Stroke doublePitch { 1.4f, 0xd9, curves::Joints::round };
constexpr Stroke leadGlow { 3.5f * leadWidth, 0x2e, curves::Joints::round, curves::glowSamplesPerPixel };
constexpr Stroke leadLine { leadWidth, 0xff, curves::Joints::round };
constexpr Stroke stripGlow { 4.0f, 0x40, curves::Joints::mitered, curves::glowSamplesPerPixel };
constexpr Stroke stripLine { 1.4f, 0xff, curves::Joints::mitered };

// How far around its panel the widest stroke of a curve reaches, with the slack.
constexpr float pitchInkMargin = curves::inkReachOf (leadGlow.width, leadGlow.joints);
constexpr float stripInkMargin = curves::inkReachOf (stripGlow.width, stripGlow.joints);

} // namespace pitchscreen
