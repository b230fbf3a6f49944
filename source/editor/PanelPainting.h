#pragma once

#include "editor/EditorLayout.h"

#include <juce_graphics/juce_graphics.h>

// What the window shows behind its controls, from the layout's description: a layer
// rendered once per layout and render scale (background, speckle, header bar, plates,
// screen wells), and the texts drawn live over it at every paint (header, panel
// titles, captions and the markers of the sensitive settings).
namespace panels
{

// The render scale for a context of this physical pixel scale: 1 to 2.
float renderScale (float physicalScale) noexcept;

// The cached layer, at `scale` image pixels per design unit.
juce::Image renderBackground (const editorlayout::Spec& spec, float scale);

// The live layer.
void paintTexts (juce::Graphics& g, const editorlayout::Spec& spec);

// "2.0" of "2.0.0": the first two fields; the trimmed text when it has fewer.
juce::String shortVersion (const juce::String& version);
// "ARTIFICIAL SECOND TAKE  ·  V2.0"
juce::String subtitle (const juce::String& version);

// Where a sensitive caption's warning triangle goes: its top-left corner, 13 units
// left of the centred text and vertically centred on the caption.
juce::Point<float> markerOrigin (const editorlayout::Caption& caption);

// The text span of a panel title centred in its area, to which its rules stop 8 units short.
juce::Range<float> titleSpan (const editorlayout::PanelSpec& panel);

} // namespace panels
