#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class CurveImage;

// A screen's whole picture in device pixels, kept between paints and composed here
// where it changed: the layers under the moving curves and the layers over them, drawn
// by the framework when what they show changes, and between them the curves' own
// images (CurveImage). A paint then copies the picture: a screen that moves a few
// curves on every tick costs the blend of the pixels they touched, not a pass of the
// framework's renderer over every layer of the area repainted.
//
// As with CachedLayer, the picture is made with the transform the framework paints the
// screen with, and the thin band along the rounded outline, whose pixels depend on what
// lies under the screen, is drawn live. Only the framework's software renderer paints
// device pixels a picture can match: elsewhere the owner draws live.
class ScreenPicture
{
public:
    using Draw = std::function<void (juce::Graphics&)>;

    // `cornerRadius`: of the rounded outline the screen fills, in component units.
    explicit ScreenPicture (float cornerRadius) noexcept : corner (cornerRadius) {}

    // The transform from `owner`'s coordinates to the device pixels `g` paints, as
    // CachedLayer finds it; false when `g` is not a context the picture can be copied to.
    bool placeFor (juce::Graphics& g, const juce::Component& owner, juce::AffineTransform& toDevice) const;

    // Sizes the picture for the screen at `toDevice`, `width` x `height` units. True when
    // that differs from the picture's place (or there was none): the layers must be
    // rendered again and the curves drawn whole.
    bool place (const juce::AffineTransform& toDevice, int width, int height);
    bool isPlaced() const noexcept { return picture.isValid(); }
    const juce::AffineTransform& getTransform() const noexcept { return transform; }
    float getScale() const noexcept;

    // Forgets the place: the next paint renders all again.
    void unplace() noexcept { picture = {}; }

    // Renders what `draw` draws (in the screen's coordinates) as the bottom layer, opaque,
    // or as the top layer, over the curves. With an area (device pixels) only that part is
    // rendered again; the part is then composed at the next paint.
    void renderUnder (const Draw& draw);
    void renderUnder (const Draw& draw, juce::Rectangle<int> deviceArea);
    void renderOver (const Draw& draw);
    void renderOver (const Draw& draw, juce::Rectangle<int> deviceArea);

    // Adds a curves' image to the layers between under and over, in the order added: the
    // picture follows the rows it changes.
    void addLayer (CurveImage& curves);

    // Horizontal lines over the bottom layer, under the curves: a colour for each device
    // row (premultiplied, transparent where no line runs) across the columns first to
    // last. Returns the screen's area (its units) where that changed what it shows.
    juce::RectangleList<int> setLines (int firstColumn, int lastColumn, const std::vector<juce::PixelARGB>& rowColours);

    // Device pixels to compose again at the next paint.
    void invalidate (juce::Rectangle<int> deviceArea);
    void invalidateAll();

    // The end of a build that drew every layer and curve again: the rows the layers
    // changed are forgotten, and the whole picture is composed at the next paint.
    void recomposeWhole();

    // Takes the rows each layer changed (CurveImage::changes) as areas to compose,
    // in slices `sliceWidth` device pixels wide, and returns the screen's area (in its
    // own units, rounded out) that shows them: columns side by side are repainted as one
    // rectangle while it holds at most `wastedPixels` pixels that did not change, since
    // each rectangle costs the framework more than a few pixels do.
    juce::RectangleList<int> takeLayerChanges (int sliceWidth = 16, int wastedPixels = 8192);

    // The device pixels of the screen's area `r` (its units), rounded out.
    juce::Rectangle<int> toDevice (juce::Rectangle<float> r) const;
    // The screen's units that cover the device pixels `r`, rounded out.
    juce::Rectangle<int> fromDevice (juce::Rectangle<int> r) const;

    // Composes what was invalidated, then copies the picture into `g`; `drawLive` draws
    // the band along the outline (the under and over layers there), when `g` reaches it.
    void paint (juce::Graphics& g, const juce::Component& owner, const Draw& drawLive);

    // The end of a screen's tick, once it copied what it shows: hidden (not `showing`), the
    // picture is forgotten and the screen drawn whole when shown again. Returns `showing`:
    // whether the tick goes on to move the picture.
    bool keepIfShowing (bool showing) noexcept
    {
        if (! showing)
            unplace();
        return showing;
    }

    // The start of a tick's move of the curves: false, the picture forgotten, when there
    // is none or `setupChanged`: the whole screen is then repainted and built at the next
    // paint.
    bool keepPlaceUnless (bool setupChanged) noexcept
    {
        if (isPlaced() && ! setupChanged)
            return true;
        unplace();
        return false;
    }

    // A screen's whole paint: the picture placed for `g`, built again (`build`) when it
    // was placed anew or `setupChanged`, then copied with `band` drawing the outline's
    // band; or, where `g` can take no picture, all of the screen drawn by `live`.
    void paintScreen (juce::Graphics& g, const juce::Component& owner, bool setupChanged,
                      const std::function<void()>& build, const Draw& live, const Draw& band);

    // Composes what was invalidated (a paint does it first).
    void compose();

    // The composed picture, in device pixels from the device's origin.
    const juce::Image& getPicture() const noexcept { return picture; }

private:
    void composeArea (juce::Rectangle<int> area);
    // A repaint was asked for these device pixels: the next paint copies them as a piece.
    void copyAtPaint (juce::Rectangle<int> deviceArea);
    juce::RectangleList<int> piecesToCopy (juce::Rectangle<int> clipBounds, juce::RectangleList<int>& rest);
    void render (juce::Image& target, const Draw& draw, juce::Rectangle<int> deviceArea);

    float corner;
    juce::AffineTransform transform;
    int width = 0, height = 0;
    juce::Rectangle<int> area; // the screen's device pixels
    juce::Image under, over, picture;
    std::vector<CurveImage*> layers;
    std::vector<int> overFrom, overTo; // per row: the top layer's columns that hold colour
    int linesFrom = 0, linesTo = -1;
    std::vector<juce::PixelARGB> lines;
    std::vector<juce::Rectangle<int>> toCompose; // device areas invalidated since the last paint
    std::vector<juce::Rectangle<int>> toCopy;    // device areas of the repaints asked for since the last paint
    std::vector<int> changedTop, changedBottom; // scratch: the rows changed in each column of a layer
};
