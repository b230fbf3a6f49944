#pragma once

#include <juce_graphics/juce_graphics.h>

// Premultiplied pixels blended over others in the framework's own arithmetic
// (PixelARGB::blend), a row at a time: what a screen's picture is composed with.
namespace pixelblends
{

// `src` over each of `count` pixels of `dst`.
void blendRow (juce::uint8* dst, const juce::uint8* src, int count) noexcept;

// One colour over each of `count` pixels of `dst`.
void blendColourRow (juce::uint8* dst, juce::uint32 colour, int count) noexcept;

// The same as blendRow for a row that is mostly transparent (a curve's image): runs of
// transparent pixels, which change nothing, are passed over a few at a time.
void blendSparseRow (juce::uint8* dst, const juce::uint8* src, int count) noexcept;

} // namespace pixelblends
