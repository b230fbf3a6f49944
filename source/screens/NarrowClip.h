#pragma once

#include <juce_graphics/juce_graphics.h>

// Strokes with the clip narrowed to the bounds of their ink. The renderer builds
// the edge table of a shape over every row of the clip, and a curve across a screen, or a
// dirty area spread over it, leaves most of those rows empty. The pixels are the same.
namespace narrowly
{
void stroke (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& stroke);

// The farthest a stroke reaches from its line, at any joint or end.
float farthestReach (const juce::PathStrokeType& stroke) noexcept;
} // namespace narrowly
