#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The bottom layers of a component that change rarely (a background with its gradients,
// a frame, a grid), kept as an image of device pixels and copied into each paint
// instead of being drawn again.
//
// The copy gives the pixels the drawing gives. The image is rendered with the transform
// the framework paints the component with (its place on the device to the fraction of a
// pixel, built the way the renderer builds it) and copied without resampling. Where the
// layers cover a pixel only in part (along the component's rounded outline, and along
// its edges where they fall between device pixels) the pixel depends on what lies under
// the component, so the image leaves those pixels out and the layers are drawn live in
// a thin band along the outline. The layers must cover the rest of the component with
// opaque colour.
//
// Only the framework's software renderer paints device pixels that an image can match;
// in any other context the layers are drawn live.
class CachedLayer
{
public:
    using Draw = std::function<void (juce::Graphics&)>;

    // `cornerRadius`: of the rounded outline the layers fill, in component units.
    explicit CachedLayer (float cornerRadius) noexcept : corner (cornerRadius) {}

    // Draws what `draw` draws in the component's coordinates, from the image when it is
    // up to date for the component's size and place on the device.
    void paint (juce::Graphics& g, const juce::Component& owner, const Draw& draw);

    // What the layers draw has changed: they are rendered again at the next paint.
    void invalidate() noexcept { image = {}; }

    bool isCached() const noexcept { return image.isValid(); }

    // The transform from the component's coordinates to the device pixels of a context
    // of `contextScale` pixels per unit, as the framework builds it when it paints the
    // component's window or takes a picture of its top-level component, from its top-left
    // pixel. False when that does not match the scale.
    static bool deviceTransform (const juce::Component& c, float contextScale, juce::AffineTransform& result);

    // Device pixels a unit of a transform.
    static float scaleOf (const juce::AffineTransform& t) noexcept;

    // Whether a picture of the device pixels `deviceArea`, kept in an image from the
    // device's origin, is worth keeping: on the device, and not too large.
    static bool worthKeeping (juce::Rectangle<int> deviceArea) noexcept;

    // How far inside the bounds the band drawn live runs, for a rounded outline of
    // `cornerRadius` units at `scale` device pixels a unit.
    static int bandWidth (float cornerRadius, float scale) noexcept;

    // The transform from `owner`'s coordinates to the device pixels `g` paints, for a
    // picture of `owner` with a rounded outline of `cornerRadius` units; false when `g`
    // is not the software renderer or the owner is too small for its band.
    static bool placeFor (juce::Graphics& g, const juce::Component& owner, float cornerRadius, juce::AffineTransform& toDevice);

    // Draws the band along the outline live with `draw` (band units wide), when the clip
    // reaches it; returns the inside, where a picture is copied.
    static juce::Rectangle<int> paintBand (juce::Graphics& g, const juce::Component& owner, int band, const Draw& draw);

private:
    void render (const Draw& draw, juce::Rectangle<int> deviceArea);

    juce::Image image;
    float corner;
    juce::AffineTransform transform;
    int width = 0, height = 0;
};
