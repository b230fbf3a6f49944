#pragma once

#include <juce_graphics/juce_graphics.h>

// What the files of the EQ screen (EqView*.cpp) share: where its plot lies and how its
// spectra are drawn.
namespace eqscreen
{

constexpr float plotLeft = 40.0f;
constexpr float plotTop = 8.0f;

// The spectra's bands, evenly spaced in frequency across the plot.
constexpr int bandCount = 192;

// The spectra's strokes (mitered): the doubles' glow and line, and the lead's line.
constexpr float doublesGlowWidth = 3.0f;
constexpr float doublesLineWidth = 1.1f;
constexpr float leadWidth = 1.0f;

// The spectra's colours, the same whether kept in the screen's picture or drawn live.
inline const juce::Colour doublesAreaTop { 0x52f0b548 }, doublesAreaBottom { 0x05f0b548 };
inline const juce::Colour doublesGlow { 0x40f0b548 }, leadLine { 0x8cf4efe4 };

} // namespace eqscreen
