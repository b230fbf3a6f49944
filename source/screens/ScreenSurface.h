#pragma once

#include "ui/CachedLayer.h"

#include <juce_graphics/juce_graphics.h>

// The glass of the screens behind the tabs: what every screen paints under its content
// and over it.
namespace ScreenSurface
{

constexpr float cornerRadius = 6.0f;

// How far inside its bounds a screen's background covers every pixel: past the deepest
// point of the rounded corners (1.8 units) and a device pixel more.
constexpr int opaqueInset = 4;

// The dark rounded background with its faint brass glow from the top centre.
void paintBackground (juce::Graphics& g, float w, float h);

// The same for a screen, through `cache` (made with cornerRadius): its two gradients
// cost more than anything else a screen draws, and they change only with its size.
void paintBackground (juce::Graphics& g, const juce::Component& screen, CachedLayer& cache);

// Scanlines every 3 px and the gloss over the left part, white at `glossAlpha` in the
// top left corner fading out towards the bottom.
void paintScanlinesAndGloss (juce::Graphics& g, float w, float h, juce::uint8 glossAlpha = 0x0f);

// The shadow the frame casts over the top 14 px.
void paintTopShadow (juce::Graphics& g, float w);

} // namespace ScreenSurface
