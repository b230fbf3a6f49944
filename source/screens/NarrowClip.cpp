#include "screens/NarrowClip.h"

#include "screens/CurveGeometry.h"

#include <algorithm>
#include <cmath>

namespace narrowly
{

namespace
{
// A pixel of the edges' smoothing, at the smallest scale of the window.
constexpr float smoothing = 2.0f;

template <typename Draw>
void within (juce::Graphics& g, juce::Rectangle<float> ink, Draw&& draw)
{
    const juce::Graphics::ScopedSaveState state (g);
    if (g.reduceClipRegion (ink.expanded (smoothing).getSmallestIntegerContainer()))
        draw();
}
} // namespace

float farthestReach (const juce::PathStrokeType& stroke) noexcept
{
    const float width = stroke.getStrokeThickness();
    const auto ends = stroke.getEndStyle();
    // The framework's rounded end is two cubic curves that bulge a little beyond half the
    // width.
    const float cap = ends == juce::PathStrokeType::square    ? 0.5f * width * juce::MathConstants<float>::sqrt2
                    : ends == juce::PathStrokeType::rounded ? 0.55f * width
                                                            : 0.5f * width;
    const auto joints = stroke.getJointStyle() == juce::PathStrokeType::mitered ? curves::Joints::mitered : curves::Joints::round;
    return std::max (cap, curves::reachOf (width, joints));
}

void stroke (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& type)
{
    within (g, path.getBounds().expanded (farthestReach (type)), [&] { g.strokePath (path, type); });
}

} // namespace narrowly
