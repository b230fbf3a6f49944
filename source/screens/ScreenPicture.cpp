#include "screens/ScreenPicture.h"

#include "screens/CurveImage.h"
#include "screens/OpaqueImage.h"
#include "screens/PixelBlends.h"
#include "ui/CachedLayer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{
// More areas than this waiting for a paint: the whole picture is composed instead.
constexpr size_t mostWaiting = 4096;
} // namespace

bool ScreenPicture::placeFor (juce::Graphics& g, const juce::Component& owner, juce::AffineTransform& toDevice) const
{
    return CachedLayer::placeFor (g, owner, corner, toDevice);
}

float ScreenPicture::getScale() const noexcept
{
    return CachedLayer::scaleOf (transform);
}

bool ScreenPicture::place (const juce::AffineTransform& toDevice, int w, int h)
{
    if (picture.isValid() && toDevice == transform && w == width && h == height)
        return false;
    transform = toDevice;
    width = w;
    height = h;
    area = juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h).transformedBy (toDevice).getSmallestIntegerContainer();
    toCompose.clear();
    toCopy.clear();
    lines.clear();
    linesFrom = 0;
    linesTo = -1;
    if (area.isEmpty() || ! CachedLayer::worthKeeping (area))
    {
        under = over = picture = {};
        return true;
    }
    // The images span the device from its origin, so that every coordinate is drawn where
    // the window's own drawing puts it.
    const auto make = [this] { return juce::Image (juce::Image::ARGB, area.getRight(), area.getBottom(), true, juce::SoftwareImageType()); };
    under = make();
    over = make();
    picture = makeOpaqueImage (area.getRight(), area.getBottom());
    overFrom.assign ((size_t) area.getBottom(), 0); // the top layer is empty
    overTo.assign ((size_t) area.getBottom(), 0);
    invalidateAll();
    return true;
}

void ScreenPicture::render (juce::Image& target, const Draw& draw, juce::Rectangle<int> deviceArea)
{
    deviceArea = deviceArea.getIntersection (area);
    if (! target.isValid() || deviceArea.isEmpty())
        return;
    target.clear (deviceArea);
    {
        juce::Graphics g (target);
        g.reduceClipRegion (deviceArea);
        g.addTransform (transform);
        draw (g);
    }
    invalidate (deviceArea);
}

void ScreenPicture::renderUnder (const Draw& draw)
{
    render (under, draw, area);
}

void ScreenPicture::renderUnder (const Draw& draw, juce::Rectangle<int> deviceArea)
{
    render (under, draw, deviceArea);
}

void ScreenPicture::renderOver (const Draw& draw)
{
    renderOver (draw, area);
}

void ScreenPicture::renderOver (const Draw& draw, juce::Rectangle<int> deviceArea)
{
    render (over, draw, deviceArea);
    if (! over.isValid())
        return;
    // Where each row of the top layer holds colour at all: from the first pixel that does
    // to past the last.
    overFrom.resize ((size_t) over.getHeight(), 0);
    overTo.resize ((size_t) over.getHeight(), 0);
    const juce::Image::BitmapData data (over, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < over.getHeight(); ++y)
    {
        const auto* row = reinterpret_cast<const juce::uint32*> (data.getLinePointer (y));
        int first = 0, last = over.getWidth();
        while (first < last && row[first] == 0)
            ++first;
        while (last > first && row[last - 1] == 0)
            --last;
        overFrom[(size_t) y] = first;
        overTo[(size_t) y] = last;
    }
}

void ScreenPicture::addLayer (CurveImage& curves)
{
    layers.push_back (&curves);
}

juce::RectangleList<int> ScreenPicture::setLines (int firstColumn, int lastColumn, const std::vector<juce::PixelARGB>& rowColours)
{
    juce::RectangleList<int> repaints;
    const int rows = picture.getHeight();
    if (rows <= 0)
        return repaints;
    lines.resize ((size_t) rows, juce::PixelARGB (0, 0, 0, 0));
    const bool sameColumns = firstColumn == linesFrom && lastColumn == linesTo;
    const int from = std::min (firstColumn, linesFrom), to = std::max (lastColumn, linesTo);
    // Rows whose line changed, in runs: each run is composed and repainted as one.
    int runStart = -1;
    const auto endRun = [&] (int end)
    {
        if (runStart < 0)
            return;
        const juce::Rectangle<int> run (from, runStart, to - from + 1, end - runStart);
        invalidate (run);
        copyAtPaint (run);
        repaints.add (fromDevice (run));
        runStart = -1;
    };
    for (int row = 0; row < rows; ++row)
    {
        const auto now = row < (int) rowColours.size() ? rowColours[(size_t) row] : juce::PixelARGB (0, 0, 0, 0);
        const auto before = lines[(size_t) row];
        const bool differs = now.getNativeARGB() != before.getNativeARGB()
                          || (! sameColumns && (now.getAlpha() != 0 || before.getAlpha() != 0));
        lines[(size_t) row] = now;
        if (differs && runStart < 0)
            runStart = row;
        else if (! differs)
            endRun (row);
    }
    endRun (rows);
    linesFrom = firstColumn;
    linesTo = lastColumn;
    return repaints;
}

void ScreenPicture::invalidate (juce::Rectangle<int> deviceArea)
{
    deviceArea = deviceArea.getIntersection (area);
    if (deviceArea.isEmpty())
        return;
    if (toCompose.size() >= mostWaiting)
    {
        invalidateAll();
        return;
    }
    toCompose.push_back (deviceArea);
}

void ScreenPicture::copyAtPaint (juce::Rectangle<int> deviceArea)
{
    // A repaint covers the device pixels of the screen's units that hold these, a little
    // more than they: so does the piece to copy.
    if (toCopy.size() < mostWaiting)
        toCopy.push_back (toDevice (fromDevice (deviceArea).toFloat()));
}

void ScreenPicture::invalidateAll()
{
    toCompose.clear();
    if (! area.isEmpty())
        toCompose.push_back (area);
}

void ScreenPicture::recomposeWhole()
{
    for (auto* layer : layers)
        layer->forgetChanges();
    invalidateAll();
}

juce::Rectangle<int> ScreenPicture::toDevice (juce::Rectangle<float> r) const
{
    return r.transformedBy (transform).getSmallestIntegerContainer();
}

juce::Rectangle<int> ScreenPicture::fromDevice (juce::Rectangle<int> r) const
{
    return r.toFloat().transformedBy (transform.inverted()).getSmallestIntegerContainer();
}

juce::RectangleList<int> ScreenPicture::takeLayerChanges (int sliceWidth, int wastedPixels)
{
    juce::RectangleList<int> repaints;
    sliceWidth = std::max (1, sliceWidth);
    std::vector<bool> taken (layers.size(), false);
    for (size_t i = 0; i < layers.size(); ++i)
    {
        if (taken[i])
            continue;
        // Layers over one area (curves drawn over each other) change rows that overlap:
        // their changes are taken together, so that no pixel is composed twice.
        const auto layerArea = layers[i]->getArea();
        std::vector<CurveImage*> together;
        for (size_t j = i; j < layers.size(); ++j)
            if (! taken[j] && layers[j]->getArea() == layerArea)
            {
                taken[j] = true;
                together.push_back (layers[j]);
            }
        const int columns = layerArea.getWidth();
        changedTop.assign ((size_t) columns, INT_MAX);
        changedBottom.assign ((size_t) columns, -1);
        for (const auto* layer : together)
            for (int c = 0; c < columns; ++c)
            {
                changedTop[(size_t) c] = std::min (changedTop[(size_t) c], layer->changes().top (c));
                changedBottom[(size_t) c] = std::max (changedBottom[(size_t) c], layer->changes().bottom (c));
            }

        // Columns side by side are repainted as one rectangle while it holds at most
        // `wastedPixels` pixels that did not change: each rectangle costs the framework a
        // clip, a clear and a copy to the window, each pixel a clear and a copy. The pixels
        // composed are those of the rows changed, in slices a few columns wide.
        int first = -1, last = -1, top = INT_MAX, bottom = -1;
        long exact = 0;
        const auto emit = [&]
        {
            if (first < 0)
                return;
            for (int from = first; from <= last; from += sliceWidth)
            {
                const int to = std::min (last, from + sliceWidth - 1);
                int sliceTop = INT_MAX, sliceBottom = -1;
                for (int c = from; c <= to; ++c)
                {
                    sliceTop = std::min (sliceTop, changedTop[(size_t) c]);
                    sliceBottom = std::max (sliceBottom, changedBottom[(size_t) c]);
                }
                if (sliceTop <= sliceBottom)
                    invalidate ({ layerArea.getX() + from, layerArea.getY() + sliceTop, to - from + 1, sliceBottom - sliceTop + 1 });
            }
            const juce::Rectangle<int> run (layerArea.getX() + first, layerArea.getY() + top, last - first + 1, bottom - top + 1);
            copyAtPaint (run);
            repaints.addWithoutMerging (fromDevice (run));
            first = -1;
        };
        for (int c = 0; c < columns; ++c)
        {
            const int t = changedTop[(size_t) c], b = changedBottom[(size_t) c];
            if (t > b)
                continue;
            const long rows = b - t + 1;
            if (first >= 0)
            {
                const int joinedTop = std::min (top, t), joinedBottom = std::max (bottom, b);
                const long pixels = (long) (c - first + 1) * (joinedBottom - joinedTop + 1);
                if (pixels - (exact + rows) <= wastedPixels)
                {
                    last = c;
                    top = joinedTop;
                    bottom = joinedBottom;
                    exact += rows;
                    continue;
                }
                emit();
            }
            first = last = c;
            top = t;
            bottom = b;
            exact = rows;
        }
        emit();
        for (auto* layer : together)
            layer->forgetChanges();
    }
    return repaints;
}

void ScreenPicture::compose()
{
    if (! picture.isValid())
    {
        toCompose.clear();
        return;
    }
    for (const auto& r : toCompose)
        composeArea (r);
    toCompose.clear();
}

void ScreenPicture::composeArea (juce::Rectangle<int> r)
{
    r = r.getIntersection (area);
    if (r.isEmpty())
        return;
    const juce::Image::BitmapData out (picture, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData bottom (under, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData top (over, juce::Image::BitmapData::readOnly);
    const auto pixelAt = [] (const juce::Image::BitmapData& d, int x, int y) { return d.getPixelPointer (x, y); };

    for (int y = r.getY(); y < r.getBottom(); ++y)
        std::memcpy (pixelAt (out, r.getX(), y), pixelAt (bottom, r.getX(), y), (size_t) r.getWidth() * sizeof (juce::PixelARGB));

    const int lineFrom = std::max (r.getX(), linesFrom), lineTo = std::min (r.getRight() - 1, linesTo);
    for (int y = r.getY(); y < r.getBottom() && lineFrom <= lineTo && y < (int) lines.size(); ++y)
    {
        const auto colour = lines[(size_t) y];
        if (colour.getAlpha() != 0)
            pixelblends::blendColourRow (pixelAt (out, lineFrom, y), colour.getNativeARGB(), lineTo - lineFrom + 1);
    }

    for (const auto* layer : layers)
        layer->blendOver (out, r);

    // The top layer only where it holds colour (scanline rows, the gloss, the texts).
    for (int y = r.getY(); y < r.getBottom(); ++y)
    {
        const int from = std::max (r.getX(), overFrom[(size_t) y]), to = std::min (r.getRight(), overTo[(size_t) y]);
        if (from < to)
            pixelblends::blendRow (pixelAt (out, from, y), pixelAt (top, from, y), to - from);
    }
}

void ScreenPicture::paint (juce::Graphics& g, const juce::Component& owner, const Draw& drawLive)
{
    compose();
    const auto inside = CachedLayer::paintBand (g, owner, CachedLayer::bandWidth (corner, getScale()), drawLive);

    // One picture pixel to one device pixel: a plain copy, no resampling.
    const juce::Graphics::ScopedSaveState state (g);
    if (! g.reduceClipRegion (inside))
        return;
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setColour (juce::Colours::black);
    const auto toOwner = transform.inverted();
    const auto copy = [&] (juce::Rectangle<int> piece)
    {
        g.drawImageTransformed (picture.getClippedImage (piece),
                                juce::AffineTransform::translation ((float) piece.getX(), (float) piece.getY()).followedBy (toOwner));
    };
    juce::RectangleList<int> rest;
    for (const auto& piece : piecesToCopy (g.getClipBounds(), rest))
        copy (piece);
    // What else the clip may hold: a repaint from elsewhere (the window uncovered, the
    // whole screen). The framework tells whether a clip has any of a piece only by its
    // bounds, so each is tried as a clip of its own.
    for (const auto& piece : rest)
    {
        const juce::Graphics::ScopedSaveState pieceState (g);
        if (g.reduceClipRegion (fromDevice (piece)))
            copy (piece);
    }
}

juce::RectangleList<int> ScreenPicture::piecesToCopy (juce::Rectangle<int> clipBounds, juce::RectangleList<int>& rest)
{
    // The framework copies an image through an edge table as tall as the image, from which
    // it cuts every part of the clip that is missing: a copy of the whole picture for a few
    // curves costs a pass over every row of the screen. Copied in the pieces that were
    // asked to be repainted, that work stays with the rows repainted.
    //
    // Each piece reaches a little past its repaint, farther than a unit of the screen
    // spans: so the rest of the clip, tried as a clip of its own in whole units, meets
    // none of the repaints asked for, only what else was repainted.
    const auto clip = toDevice (clipBounds.toFloat()).getIntersection (area);
    const int margin = (int) std::ceil (getScale()) + 1;
    juce::RectangleList<int> pieces;
    for (const auto& r : toCopy)
        pieces.add (r.expanded (margin).getIntersection (clip));
    toCopy.clear();
    rest = juce::RectangleList<int> (clip);
    rest.subtract (pieces);
    return pieces;
}

void ScreenPicture::paintScreen (juce::Graphics& g, const juce::Component& owner, bool setupChanged,
                               const std::function<void()>& build, const Draw& live, const Draw& band)
{
    juce::AffineTransform t;
    if (! placeFor (g, owner, t))
    {
        live (g);
        return;
    }
    if (place (t, owner.getWidth(), owner.getHeight()) || setupChanged)
        build();
    if (isPlaced())
        paint (g, owner, band);
    else
        live (g);
}
