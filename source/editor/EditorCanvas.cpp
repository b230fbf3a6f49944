#include "editor/EditorCanvas.h"

#include "editor/PanelPainting.h"
#include "ui/OpaqueInside.h"

#include <cmath>

EditorCanvas::EditorCanvas()
{
    setOpaque (true);
}

EditorCanvas::~EditorCanvas() = default;

void EditorCanvas::setSpec (editorlayout::Spec newSpec)
{
    spec = std::move (newSpec);
    backgroundStale = true;
    repaint();
}

void EditorCanvas::paint (juce::Graphics& g)
{
    // A screen's tick repaints inside the screen: none of the canvas shows there.
    if (opaqueinside::coveredWhole (g, *this))
        return;

    // Rendered again for a new layout or a screen of another pixel density; a resize
    // alone only scales the image.
    const float physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    const float r = panels::renderScale (physical);
    if (! background.isValid() || backgroundStale || std::abs (r - backgroundScale) > 0.05f)
    {
        backgroundScale = r;
        background = panels::renderBackground (spec, r);
        backgroundStale = false;
    }

    // The screens and the stereo meter cover their wells, so the background is not drawn
    // behind them, where the image maps one to one onto device pixels: it is then a
    // plain copy. Resampled (the window below full size), its pixels round by where each
    // span of the clip starts, so a clip with holes would change them.
    const auto near = [] (float a, float b) { return std::abs (a - b) < 0.002f; };
    if (near (physical * (float) editorlayout::designWidth / (float) background.getWidth(), 1.0f)
        && near (physical * (float) spec.height / (float) background.getHeight(), 1.0f))
        opaqueinside::excludeCoveredChildren (g, *this);

    g.drawImageTransformed (background, juce::AffineTransform::scale ((float) editorlayout::designWidth / (float) background.getWidth(),
                                                                      (float) spec.height / (float) background.getHeight()));
    panels::paintTexts (g, spec);
}
