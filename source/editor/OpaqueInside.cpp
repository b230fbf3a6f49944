#include "editor/OpaqueInside.h"

namespace opaqueinside
{

namespace
{
const juce::Identifier insetProperty ("opaqueInset");
}

void mark (juce::Component& c, int inset)
{
    c.getProperties().set (insetProperty, inset);
}

juce::Rectangle<int> areaOf (const juce::Component& c)
{
    const auto* inset = c.getProperties().getVarPointer (insetProperty);
    if (inset == nullptr || ! c.isVisible() || c.getAlpha() < 1.0f || c.isTransformed())
        return {};
    return c.getBounds().reduced ((int) *inset);
}

bool coveredWhole (juce::Graphics& g, const juce::Component& parent)
{
    const auto clip = g.getClipBounds();
    for (auto* child : parent.getChildren())
        if (areaOf (*child).contains (clip))
            return true;
    return false;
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
