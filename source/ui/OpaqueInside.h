#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A component that covers all of its bounds with opaque colour but for a margin along
// its edges (rounded corners, edges between device pixels) says so, and its parent
// leaves that part out when it paints what lies behind: the window's canvas would
// otherwise copy its whole background under every screen at every frame.
namespace opaqueinside
{

// `c` paints every pixel more than `inset` units inside its bounds opaquely.
void mark (juce::Component& c, int inset);
// The same, `horizontal` units from its sides and `vertical` from its top and bottom: a
// box with rounded corners is opaque along the middle of its edges.
void mark (juce::Component& c, int horizontal, int vertical);

// The part of `c`'s bounds, in its parent's coordinates, that it paints opaquely: empty
// when it is not marked, not visible, faded or transformed.
juce::Rectangle<int> areaOf (const juce::Component& c);

// Whether all that `g` paints of `parent` lies in the opaque parts of its children (each
// piece of the clip in one of them): the parent then has nothing to paint that shows.
bool coveredWhole (juce::Graphics& g, const juce::Component& parent);

// Leaves out of `g` the opaque parts of `parent`'s visible children; `g` paints `parent`.
void excludeCoveredChildren (juce::Graphics& g, const juce::Component& parent);

} // namespace opaqueinside
