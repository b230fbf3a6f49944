#pragma once

#include "screens/CurveImage.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

// Curves over time, drawn into images that move left as new frames come. The images
// move by whole device pixels; the fraction of a frame's step that is left over is
// carried to the next tick, the frames drawn that far right of their place. A move
// leaves the curves' ends to draw again: the newest frames on the right and, where the
// oldest frames went out of the window, the left end. The frames are counted by age: 0
// the newest, `frames` the oldest shown.
class ScrollingCurves
{
public:
    // Device pixels added to a stroke's reach (itself scaled to device pixels) around the
    // columns a scroll opens: the curves sit up to half a pixel off their frames' places
    // (the carried fraction), and the columns opened are rounded out to whole pixels.
    static constexpr float placementSlack = 2.0f;

    // The curves drawn whole: the newest frame at its place.
    void restart() noexcept { carry = 0.5f; }

    // `toDevice` followed by the shift of the frames right of their place.
    juce::AffineTransform place (const juce::AffineTransform& toDevice) const;

    // Where a ring of frames stood when its curves were last drawn: its next slot and the
    // frames counted into it. What came since is what a tick moves the curves by.
    void drawnUpTo (int nextSlot, int count) noexcept
    {
        drawnSlot = nextSlot;
        drawnCount = count;
    }
    int slotsSince (int nextSlot, int ringMask) const noexcept { return (nextSlot - drawnSlot) & ringMask; }
    std::uint32_t countedSince (int count) const noexcept { return (std::uint32_t) count - (std::uint32_t) drawnCount; }

    // A tick's move: `newFrames` new frames came, `step` device pixels apart, of `frames`
    // + 1 shown. Returns the whole pixels the curves move left, and carries the rest.
    // Until the next move, framesToStroke() flags the frames whose strokes reach the
    // columns the scroll opens (strokes reaching at most `reach` device pixels past
    // their frames) and those openAround adds.
    int move (int frames, int newFrames, float step, float reach);

    // Moves `image` `left` pixels left and `down` rows down, and opens it to draw again
    // what its strokes reach (`reach` device pixels past their frames) from the newest
    // frame not drawn before (device x `newestX`) to the right end, and from the left end
    // to the oldest frame (device x `oldestX`).
    static CurveImage::Redraw scroll (CurveImage& image, int left, int down, float newestX, float oldestX, float reach);

    // Opens also what the strokes beside frame `frame` reach, between its neighbours at
    // device x `fromX` and `toX`, and flags the frames they need.
    void openAround (CurveImage::Redraw& redraw, const CurveImage& image, int frame, float fromX, float toX, float reach);

    // By age, frames + 1 flags: the frames the last move's strokes pass through (strokes
    // pass over the rest).
    const char* framesToStroke() const noexcept { return flags.data(); }

private:
    void flag (int from, int to);

    float carry = 0.5f; // device pixels the frames lie right of their place, plus a half
    int drawnSlot = 0, drawnCount = 0;
    std::vector<char> flags;
    int lastFrame = 0, margin = 0;
};
