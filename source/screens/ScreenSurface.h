#pragma once

#include <juce_graphics/juce_graphics.h>

// The glass of the screens behind the tabs: what every screen paints under its content
// and over it.
namespace ScreenSurface
{

// The dark rounded background with its faint brass glow from the top centre.
void paintBackground (juce::Graphics& g, float w, float h);

// Scanlines every 3 px and the gloss over the left part, white at `glossAlpha` in the
// top left corner fading out towards the bottom.
void paintScanlinesAndGloss (juce::Graphics& g, float w, float h, juce::uint8 glossAlpha = 0x0f);

// The shadow the frame casts over the top 14 px.
void paintTopShadow (juce::Graphics& g, float w);

} // namespace ScreenSurface
