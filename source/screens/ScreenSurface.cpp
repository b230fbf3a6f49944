/*
 * Lays the shared look of a screen in passes that blend over what is already in the context, so
 * the background goes before a screen's content and the scanlines, gloss and top shadow after it.
 * Sizes are in component units, and the cached background runs the same drawing code as the direct
 * one.
 */
#include "screens/ScreenSurface.h"

#include "ui/Theme.h"

namespace ScreenSurface
{

void paintBackground (juce::Graphics& g, float w, float h)
{
    juce::Path shape;
    shape.addRoundedRectangle (0.0f, 0.0f, w, h, cornerRadius);

    g.setGradientFill (juce::ColourGradient (Theme::ecranHaut, 0.0f, 0.0f, Theme::ecran, 0.0f, h, false));
    g.fillPath (shape);
    // A radial glow: its radius is the distance between the two points, 0.8 of the height. Both
    // ends share one RGB, so only the alpha fades, from 18 of 255 to 0.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x12f0b548), w / 2.0f, 0.0f,
                                             juce::Colour (0x00f0b548), w / 2.0f, 0.8f * h, true));
    g.fillPath (shape);
}

void paintBackground (juce::Graphics& g, const juce::Component& screen, CachedLayer& cache)
{
    const auto w = (float) screen.getWidth();
    const auto h = (float) screen.getHeight();
    cache.paint (g, screen, [w, h] (juce::Graphics& layer) { paintBackground (layer, w, h); });
}

void paintScanlinesAndGloss (juce::Graphics& g, float w, float h, juce::uint8 glossAlpha)
{
    if (w > 0.0f)
    {
        g.setColour (juce::Colour (0x1a000000));
        // At a height of 10 the lines start at 0, 3, 6 and 9.
        for (float y = 0.0f; y < h; y += 3.0f)
            g.fillRect (juce::Rectangle<float> (0.0f, y, w, 1.0f));
    }

    juce::Path gloss;
    gloss.startNewSubPath (0.0f, 0.0f);
    gloss.lineTo (0.55f * w, 0.0f);
    gloss.lineTo (0.38f * w, h);
    gloss.lineTo (0.0f, h);
    gloss.closeSubPath();
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (glossAlpha), 0.0f, 0.0f,
                                             juce::Colour (0x00ffffff), 0.4f * w, h, false));
    g.fillPath (gloss);
}

void paintTopShadow (juce::Graphics& g, float w)
{
    g.setGradientFill (juce::ColourGradient (Theme::ombrePortee, 0.0f, 0.0f,
                                             juce::Colours::transparentBlack, 0.0f, 14.0f, false));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, 14.0f));
}

} // namespace ScreenSurface
