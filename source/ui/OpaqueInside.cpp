#include "ui/OpaqueInside.h"

namespace opaqueinside
{

namespace
{
const juce::Identifier insetProperty ("opaqueInset");
const juce::Identifier verticalInsetProperty ("opaqueInsetY");
}

void mark (juce::Component& c, int inset)
{
    mark (c, inset, inset);
}

void mark (juce::Component& c, int horizontal, int vertical)
{
    c.getProperties().set (insetProperty, horizontal);
    c.getProperties().set (verticalInsetProperty, vertical);
}

juce::Rectangle<int> areaOf (const juce::Component& c)
{
    const auto* inset = c.getProperties().getVarPointer (insetProperty);
    const auto* vertical = c.getProperties().getVarPointer (verticalInsetProperty);
    if (inset == nullptr || vertical == nullptr || ! c.isVisible() || c.getAlpha() < 1.0f || c.isTransformed())
        return {};
    return c.getBounds().reduced ((int) *inset, (int) *vertical);
}

bool coveredWhole (juce::Graphics& g, const juce::Component& parent)
{
    const auto clip = g.getClipBounds();
    int reached = 0;
    for (auto* child : parent.getChildren())
    {
        const auto area = areaOf (*child);
        if (area.contains (clip))
            return true;
        reached += area.intersects (clip) ? 1 : 0;
    }
    if (reached < 2)
        return false;
    // A frame that repaints several children at once (a screen's tick and the meter's):
    // its clip's bounds span the parent between them, but each of its parts may still lie
    // in a child's opaque part. Nothing is left of the clip once they are all taken out.
    const juce::Graphics::ScopedSaveState state (g);
    excludeCoveredChildren (g, parent);
    return g.isClipEmpty();
}

void excludeCoveredChildren (juce::Graphics& g, const juce::Component& parent)
{
    // The exclusion keeps only whole device pixels inside the area (it rounds inwards),
    // so the child's own paint covers every pixel left out.
    for (auto* child : parent.getChildren())
        if (const auto area = areaOf (*child); ! area.isEmpty())
            g.excludeClipRegion (area);
}

} // namespace opaqueinside
