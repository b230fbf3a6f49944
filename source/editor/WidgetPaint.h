#pragma once

#include "ui/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

// Drawing shared by the small widgets of the window.
namespace widgetpaint
{

// The local bounds reduced by half a pixel on every side, so 1-pixel outlines fall on
// whole pixels.
inline juce::Rectangle<float> innerBounds (const juce::Component& c)
{
    return { 0.5f, 0.5f, (float) std::max (c.getWidth() - 1, 0), (float) std::max (c.getHeight() - 1, 0) };
}

// The deep navy box with a slate outline that holds a control's face.
inline void controlBox (juce::Graphics& g, juce::Rectangle<float> box)
{
    g.setColour (Theme::fondControle);
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (Theme::contour);
    g.drawRoundedRectangle (box, 4.0f, 1.0f);
}

} // namespace widgetpaint
