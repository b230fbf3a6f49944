#include "ui/CachedLayer.h"

#include <algorithm>
#include <cmath>

namespace
{
using Accumulated = juce::RenderingHelpers::TranslationOrTransform;

// Each component's transform and position below the top-level one, accumulated in the
// renderer's own arithmetic on its way down to `c`.
juce::AffineTransform accumulated (const juce::Component& c, Accumulated t)
{
    juce::Array<const juce::Component*> chain;
    for (auto* p = &c; p->getParentComponent() != nullptr; p = p->getParentComponent())
        chain.insert (0, p);

    for (auto* p : chain)
    {
        if (p->isTransformed())
            t.addTransform (p->getTransform());
        t.setOrigin (p->getPosition());
    }
    return t.getTransform();
}
} // namespace

float CachedLayer::scaleOf (const juce::AffineTransform& t) noexcept
{
    return std::sqrt (std::abs (t.getDeterminant()));
}

bool CachedLayer::worthKeeping (juce::Rectangle<int> deviceArea) noexcept
{
    // A picture larger than this is not worth keeping.
    constexpr double largestPixels = 16.0 * 1024.0 * 1024.0;
    return deviceArea.getX() >= 0 && deviceArea.getY() >= 0
        && (double) deviceArea.getRight() * deviceArea.getBottom() <= largestPixels;
}

// The band drawn live runs this far inside the bounds: past the deepest point of the
// rounded corners and three device pixels more, so that every pixel the outline cuts
// lies in it, whatever the component's place between device pixels.
int CachedLayer::bandWidth (float cornerRadius, float scale) noexcept
{
    return (int) std::ceil (cornerRadius * (1.0f - juce::MathConstants<float>::sqrt2 / 2.0f) + 3.0f / scale);
}

bool CachedLayer::deviceTransform (const juce::Component& c, float contextScale, juce::AffineTransform& result)
{
    // From the top-left pixel of the window, or of the picture of the top-level component.
    // A window repaints from the first pixel of the area it repaints, which moves the
    // device by whole pixels; the renderer's own rounding then differs from frame to
    // frame by as little as this differs from it.
    Accumulated root;
    if (auto* peer = c.getPeer())
    {
        root.addTransform (juce::AffineTransform::scale ((float) peer->getPlatformScaleFactor()));
    }
    else
    {
        // createComponentSnapshot scales by its image's size over the component's.
        const auto* top = c.getTopLevelComponent();
        const float scale = contextScale / CachedLayer::scaleOf (accumulated (c, {}));
        const int w = juce::roundToInt (scale * (float) top->getWidth());
        const int h = juce::roundToInt (scale * (float) top->getHeight());
        if (top->getWidth() > 0 && top->getHeight() > 0 && (w != top->getWidth() || h != top->getHeight()))
            root.addTransform (juce::AffineTransform::scale ((float) w / (float) top->getWidth(),
                                                             (float) h / (float) top->getHeight()));
    }

    result = accumulated (c, root);
    return std::abs (CachedLayer::scaleOf (result) - contextScale) <= 1.0e-4f * contextScale;
}

bool CachedLayer::placeFor (juce::Graphics& g, const juce::Component& owner, float cornerRadius, juce::AffineTransform& toDevice)
{
    auto& context = g.getInternalContext();
    const float s = context.getPhysicalPixelScaleFactor();
    if (dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&context) == nullptr || ! (s > 0.0f))
        return false;
    const int band = bandWidth (cornerRadius, s);
    if (owner.getWidth() <= 2 * band || owner.getHeight() <= 2 * band)
        return false;
    return deviceTransform (owner, s, toDevice);
}

juce::Rectangle<int> CachedLayer::paintBand (juce::Graphics& g, const juce::Component& owner, int band, const Draw& draw)
{
    // Whole-unit rectangles clip to whole device pixels (they round outwards): the band
    // and the inside overlap by a pixel, never leave one out, and the copy wins.
    const juce::Rectangle<int> inside (band, band, owner.getWidth() - 2 * band, owner.getHeight() - 2 * band);
    if (! inside.contains (g.getClipBounds()))
    {
        const juce::Graphics::ScopedSaveState state (g);
        juce::RectangleList<int> outline (owner.getLocalBounds());
        outline.subtract (inside);
        if (g.reduceClipRegion (outline))
            draw (g);
    }
    return inside;
}

void CachedLayer::paint (juce::Graphics& g, const juce::Component& owner, const Draw& draw)
{
    const int w = owner.getWidth(), h = owner.getHeight();
    juce::AffineTransform t;
    if (! placeFor (g, owner, corner, t))
    {
        draw (g);
        return;
    }

    const auto area = owner.getLocalBounds().toFloat().transformedBy (t).getSmallestIntegerContainer();
    if (! worthKeeping (area))
    {
        draw (g);
        return;
    }

    if (! image.isValid() || t != transform || w != width || h != height)
    {
        transform = t;
        width = w;
        height = h;
        render (draw, area);
    }

    const auto inside = paintBand (g, owner, bandWidth (corner, g.getInternalContext().getPhysicalPixelScaleFactor()), draw);

    // One image pixel to one device pixel: a plain copy, no resampling.
    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (inside);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setColour (juce::Colours::black);
    g.drawImageTransformed (image, transform.inverted());
}

void CachedLayer::render (const Draw& draw, juce::Rectangle<int> area)
{
    // The image spans the device from its origin, so that every coordinate the layers
    // are drawn at is the one the window's own drawing computes.
    // Opaque: only the inside is ever copied, where the layers cover every pixel.
    image = juce::Image (juce::Image::RGB, area.getRight(), area.getBottom(), true, juce::SoftwareImageType());
    juce::Graphics cg (image);
    cg.addTransform (transform);
    draw (cg);
}
