#pragma once

#include <juce_graphics/juce_graphics.h>

// An image of opaque pixels for a screen's picture, kept four bytes to a pixel like an
// ARGB image (its fourth byte unused): code that writes whole 32-bit pixels writes it as
// it would an ARGB image. The framework's software renderer copies such an image into a
// window's pixels as they are, where it blends every pixel of an ARGB one against what
// lies under it, though an opaque pixel leaves nothing of that.
//
// All black to begin with. Drawing into it with a Graphics is not what it is for: the
// framework's renderer then takes the software path for its format.
juce::Image makeOpaqueImage (int width, int height);
