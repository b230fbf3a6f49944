#pragma once

#include "screens/FunctionPlot.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Where the strokes of a screen's curves leave ink, slice by slice across its width. A
// screen whose curves moved repaints only around them, where they were and where they
// are now, instead of the whole screen: what the paint draws inside that area is what a
// whole repaint would draw there, and outside it nothing changed.
class InkColumns
{
public:
    InkColumns() = default;

    // `slices` equal slices of the x range from `left` to `right`; ink beyond the ends
    // counts in the first and last slices.
    InkColumns (float left, float right, int slices);

    // A curve of straight segments stroked `width` wide, with round joints and ends, or
    // mitered joints and flat ends. A round joint leaves ink within half the width of the
    // line, a round end a little beyond; a mitered joint reaches further out at a turn,
    // up to three widths beyond the side of the stroke, where the framework cuts a miter off.
    void addStroke (const juce::Path& curve, float width, bool mitered);
    // The same for a curve of points whose pen lifts where y is not a number.
    void addStroke (const functionplot::Curve& curve, float width, bool mitered);

    // The farthest a stroke reaches from its line, at any joint or end.
    static float farthestReach (const juce::PathStrokeType& stroke) noexcept;

    // The ink of one slice: its bounds, empty where there is none.
    const std::vector<juce::Rectangle<float>>& slices() const noexcept { return ink; }

    // The area to repaint when the ink went from `before` to this: in each slice that holds
    // ink in either, the bounds of both (so what lies between an old and a new curve is
    // in it too), grown by `margin`, in whole units; neighbouring slices' rectangles may
    // overlap by the margin. Both must have the same slices.
    juce::RectangleList<int> changedSince (const InkColumns& before, float margin) const;

private:
    void add (juce::Rectangle<float> area);

    float left = 0.0f, sliceWidth = 1.0f;
    std::vector<juce::Rectangle<float>> ink;
};

// Strokes and fills with the clip narrowed to the bounds of their ink. The renderer builds
// the edge table of a shape over every row of the clip, and a curve across a screen, or a
// dirty area spread over it, leaves most of those rows empty. The pixels are the same.
namespace narrowly
{
void stroke (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& stroke);
void fill (juce::Graphics& g, const juce::Path& path);
} // namespace narrowly
