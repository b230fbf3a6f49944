#pragma once

#include "ui/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>

// The picture harness: paints a component as the editor shows it, writes the picture
// as a PNG under the build tree (ui-pictures/) for people to look at, and lets tests
// probe its pixels in the component's own coordinates. Tests check colours at points
// the drawing fixes and geometry; they never compare whole pictures, since font
// rasterising differs between machines.
namespace testplugin
{

struct Picture
{
    juce::Image image;      // ARGB, opaque: the component over its backdrop
    float scale = 1.0f;     // image pixels per component unit
    juce::File file;        // the PNG written

    // The colour at a point of the component (the pixel under it).
    juce::Colour at (float x, float y) const;
    juce::Colour at (juce::Point<float> p) const { return at (p.x, p.y); }

    // How many pixels of an area of the component satisfy `test`.
    int count (juce::Rectangle<float> area, const std::function<bool (juce::Colour)>& test) const;

    // The pixels of an area that differ from `colour` by more than `tolerance` in some channel.
    int countNot (juce::Rectangle<float> area, juce::Colour colour, int tolerance = 0) const;

    // Of the pixels under x from y `top` to `bottom` that satisfy `test`: the middle of
    // their rows (in units; -1 when there are none) and how many they are. Where a curve
    // crosses a column, and how thick it is there.
    std::pair<float, int> rowsInColumn (float x, float top, float bottom, const std::function<bool (juce::Colour)>& test) const;
};

// The folder the pictures go to, created when missing.
juce::File pictureFolder();

// Paints `component` at its current size, `scale` image pixels per unit, over an opaque
// `backdrop`, and writes <name>.png. A component that has no look-and-feel of its own
// (on itself or a parent) is painted with the editor's, installed for the paint only.
Picture paintPicture (juce::Component& component, const juce::String& name, float scale = 2.0f,
                      juce::Colour backdrop = Theme::fond);

// Paints what `draw` draws in a `width` by `height` area of units (look-and-feel calls
// with states a snapshot cannot reach, such as a hovered button), likewise.
Picture paintDrawing (const juce::String& name, int width, int height, float scale,
                      const std::function<void (juce::Graphics&)>& draw,
                      juce::Colour backdrop = Theme::fond);

// Colour probes. `near`: every channel within `tolerance`; alpha is ignored, pictures
// are opaque.
bool near (juce::Colour a, juce::Colour b, int tolerance = 6);

// Which of `candidates` `seen` is closest to (by the sum of channel differences): for
// points where shading or a shadow changes a colour but not which colour it is.
juce::Colour nearest (juce::Colour seen, std::initializer_list<juce::Colour> candidates);

// `colour` drawn at its own alpha on an opaque `under`: what a probe sees where a
// translucent colour covers a known background.
juce::Colour over (juce::Colour colour, juce::Colour under);

// The largest difference in a colour channel between the pixels of two images of which
// `counts` (x, y) says true, and where it is: for a picture kept up to date between
// frames against the same picture drawn whole.
struct Difference
{
    int most = 0;
    juce::Point<int> where;
};
Difference differenceOf (const juce::Image& a, const juce::Image& b, const std::function<bool (int, int)>& counts);

// Texts for failure messages: "ff14213d".
std::string hexOf (juce::Colour c);

} // namespace testplugin

namespace juce
{
// Colours and rectangles in test failures as text.
inline void PrintTo (const Colour& c, std::ostream* os)
{
    *os << c.toDisplayString (true);
}

template <typename Value>
void PrintTo (const Rectangle<Value>& r, std::ostream* os)
{
    *os << r.toString();
}
} // namespace juce
