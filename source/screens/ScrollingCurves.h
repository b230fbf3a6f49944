#pragma once

#include "screens/CurveImage.h"

#include <juce_graphics/juce_graphics.h>

// Curves over time, drawn into images that move left as new frames come. The images
// move by whole device pixels; the fraction of a frame's step that is left over is
// carried to the next tick, the frames drawn that far right of their place. A move
// leaves the curves' ends to draw again: the newest frames on the right and, where the
// oldest frames went out of the window, the left end.
class ScrollingCurves
{
public:
    // The curves drawn whole: the newest frame at its place.
    void restart() noexcept { carry = 0.5f; }

    // `toDevice` followed by the shift of the frames right of their place.
    juce::AffineTransform place (const juce::AffineTransform& toDevice) const;

    // `frames` new frames came, `step` device pixels apart: returns the whole pixels the
    // curves move left, and carries the rest.
    int advance (int frames, float step) noexcept;

    // Moves `image` `left` pixels left and `down` rows down, and opens it to draw again
    // what its strokes reach (`reach` device pixels past their frames) from the newest
    // frame not drawn before (device x `newestX`) to the right end, and from the left end
    // to the oldest frame (device x `oldestX`).
    static CurveImage::Redraw scroll (CurveImage& image, int left, int down, float newestX, float oldestX, float reach);

    // Opens also what the strokes between device x `fromX` and `toX` reach.
    static void open (CurveImage::Redraw& redraw, const CurveImage& image, float fromX, float toX, float reach);

private:
    float carry = 0.5f; // device pixels the frames lie right of their place, plus a half
};
