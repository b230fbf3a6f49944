/*
 * Keeps a transparent image of ink whose columns form a ring, and prepares it for each redraw. Per
 * column it tracks the rows that may hold ink, the rows changed since the last forgetChanges, and
 * the rows open for drawing. scroll and redrawMoved keep what they can, close the rest and return
 * a Redraw, whose end opens everything again; blendOver then composes the ring, unrolled, over a
 * target. Columns and rows are counted from the area's corner, and physical turns a column into
 * its place in the image.
 */
#include "screens/CurveImage.h"

#include "screens/PixelBlends.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

using curves::ceilToInt;
using curves::floorToInt;
using curves::Span;

void CurveImage::setArea (juce::Rectangle<int> deviceArea)
{
    // An area of the same size keeps its image and is just cleared, even if it moved. An empty
    // area has no valid image, so it comes through here each time.
    if (deviceArea.getWidth() != image.getWidth() || deviceArea.getHeight() != image.getHeight() || ! image.isValid())
    {
        firstPhysical = 0;
        columnCount = deviceArea.isEmpty() ? 0 : deviceArea.getWidth();
        image = deviceArea.isEmpty() ? juce::Image()
                                     : juce::Image (juce::Image::ARGB, deviceArea.getWidth(), deviceArea.getHeight(), true,
                                                    juce::SoftwareImageType());
        open.reset (columnCount, deviceArea.getHeight());
        ink.reset (columnCount);
        coverage.assign ((size_t) std::max (0, deviceArea.getHeight()), 0.0f);
        // A new image: all of it is new to whoever shows it.
        changed.reset (columnCount);
        changed.setAll (0, deviceArea.getHeight() - 1);
        reachKept = false;
    }
    else
    {
        clear();
    }
    area = deviceArea;
}

void CurveImage::clear()
{
    open.openAll();
    if (image.isValid())
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
        for (int column = 0; column < columnCount; ++column)
            clearInk (data, column, 0, image.getHeight() - 1);
    }
    // The reach kept describes ink that is now gone; with this false, the next redrawMoved leaves
    // all of the image open.
    reachKept = false;
}

void CurveImage::clearInk (const juce::Image::BitmapData& data, int column, int top, int bottom)
{
    // Rows outside the ink run are already transparent, so neither time nor a change is spent on
    // them.
    const int from = std::max (top, ink.top (column)), to = std::min (bottom, ink.bottom (column));
    if (from > to)
        return;
    auto* line = data.getPixelPointer (physical (column), from);
    for (int row = from; row <= to; ++row, line += data.lineStride)
        reinterpret_cast<juce::PixelARGB*> (line)->setARGB (0, 0, 0, 0);
    changed.add (column, from, to);
    // A partial clear leaves the run as it was, so it may be wider than the ink but not narrower:
    // clearing rows 15 to 30 of a run 10 to 20 empties 15 to 20 and keeps 10 to 20.
    if (from == ink.top (column) && to == ink.bottom (column))
        ink.forget (column);
}

void CurveImage::forgetChanges()
{
    changed.reset (columnCount);
}

void CurveImage::reopen (const juce::Image::BitmapData& data, int column, int top, int bottom)
{
    if (column < 0 || column >= columnCount)
        return;
    top = std::max (0, top);
    bottom = std::min (image.getHeight() - 1, bottom);
    if (top > bottom)
        return;
    const auto opened = open.open (column, top, bottom);
    // Clears the rows that open.open returned, which can be more than those asked for: whatever is
    // open gets drawn again, and old ink there would be blended over twice.
    clearInk (data, column, opened.top, opened.bottom);
}

void CurveImage::Redraw::openColumns (int first, int last)
{
    // With everything open already, opening columns would add nothing, and their ink stays.
    if (image == nullptr || ! image->image.isValid() || image->open.allOpen())
        return;
    const juce::Image::BitmapData data (image->image, juce::Image::BitmapData::readWrite);
    for (int column = std::max (0, first); column <= std::min (image->columnCount - 1, last); ++column)
        image->reopen (data, column, 0, image->image.getHeight() - 1);
}

CurveImage::Redraw CurveImage::redrawMoved (const Curve& curve, float width)
{
    nextReach.assign ((size_t) columnCount, Span {});
    curves::addStrokeReach (curve, 0.5f * width, (float) area.getX(), nextReach);
    if (reachKept && image.isValid())
    {
        open.closeAll();
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
        for (int column = 0; column < columnCount; ++column)
        {
            // Both reaches count: the old rows hold ink to remove, the new ones receive it. With
            // the area at y 100, rows 103.4 to 108.2 open image rows 3 to 9.
            const auto rows = curves::joined (drawnReach[(size_t) column], nextReach[(size_t) column]);
            if (rows.isEmpty())
                continue;
            // Each column opened once, after closeAll: nothing to widen.
            const int top = std::max (0, floorToInt (rows.top) - area.getY());
            const int bottom = std::min (image.getHeight() - 1, ceilToInt (rows.bottom) - area.getY());
            if (top > bottom)
                continue;
            open.openNew (column, top, bottom);
            clearInk (data, column, top, bottom);
        }
    }
    // What was just measured becomes the old reach of the next call, and the swap keeps both
    // buffers allocated.
    drawnReach.swap (nextReach);
    reachKept = true;
    return Redraw (*this);
}

CurveImage::Redraw CurveImage::scroll (int left, int down)
{
    const int w = image.getWidth(), h = image.getHeight();
    if (! image.isValid())
        return Redraw (*this);
    // No ink would survive such a move. clear opens all of the image, so the caller can draw it
    // whole.
    if (left >= w || std::abs (down) >= h)
    {
        clear();
        return Redraw (*this);
    }
    if (left > 0 || down != 0)
        move (std::max (0, left), down);
    // Closed after the move, so that drawing touches just what the caller then opens.
    open.closeAll();
    return Redraw (*this);
}

void CurveImage::move (int left, int down)
{
    const int w = image.getWidth(), h = image.getHeight();
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    // Sideways the columns only turn: the first `left` go round to the right, emptied.
    for (int column = 0; column < left; ++column)
        clearInk (data, column, 0, h - 1);
    // With 10 columns, firstPhysical 8 and left 3, this gives 1. The ink runs keep their old
    // numbering until the last loop below shifts them.
    firstPhysical = physical (left);

    // Up or down, the rows that hold ink anywhere move; the rest are empty.
    if (down != 0)
    {
        int top = INT_MAX, bottom = -1;
        for (int column = left; column < w; ++column)
        {
            top = std::min (top, ink.top (column));
            bottom = std::max (bottom, ink.bottom (column));
        }
        const auto bytes = (size_t) data.pixelStride * (size_t) w;
        // Rows that receive ink or lose it, taken in the order that reads each source row
        // before it is written over.
        const int first = top <= bottom ? std::max (0, std::min (top, top + down)) : 0;
        const int last = top <= bottom ? std::min (h - 1, std::max (bottom, bottom + down)) : -1;
        // With ink in rows 4 to 6 and down 2, rows 8, 7 and 6 take rows 6, 5 and 4, then 5 and 4
        // are emptied. Whole image rows are copied, so the ring's order does not matter.
        for (int k = 0; k <= last - first; ++k)
        {
            const int row = down > 0 ? last - k : first + k;
            const int from = row - down;
            if (from >= top && from <= bottom)
                std::memcpy (data.getLinePointer (row), data.getLinePointer (from), bytes);
            else
                std::memset (data.getLinePointer (row), 0, bytes);
        }
    }

    // Runs upwards because each column reads the run of one at or to the right of it, which must
    // not be overwritten yet.
    for (int column = 0; column < w; ++column)
    {
        const int from = column + left;
        int newTop = INT_MAX, newBottom = -1;
        if (from < w && ink.any (from))
        {
            newTop = std::max (0, ink.top (from) + down);
            newBottom = std::min (h - 1, ink.bottom (from) + down);
            if (newTop > newBottom)
                newTop = INT_MAX, newBottom = -1;
        }
        // The old rows are marked as well as the new, since ink that moved away changed those
        // pixels too; this has to come before ink.set replaces the run.
        changed.add (column, ink.top (column), ink.bottom (column));
        changed.add (column, newTop, newBottom);
        ink.set (column, newTop, newBottom);
    }
}

juce::PixelARGB CurveImage::pixel (int column, int row) const
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    return *reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (physical (column), row));
}

void CurveImage::blendOver (const juce::Image::BitmapData& target, juce::Rectangle<int> part) const
{
    part = part.getIntersection (area);
    if (! image.isValid() || part.isEmpty())
        return;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    // The part may wrap round the ring's end.
    const int first = physical (part.getX() - area.getX());
    // With 10 columns and firstPhysical 7, a part of 5 columns from column 2 starts at image
    // column 9: one pixel comes from there and four from image column 0 on.
    const int before = std::min (part.getWidth(), columnCount - first);
    for (int y = part.getY(); y < part.getBottom(); ++y)
    {
        const int row = y - area.getY();
        pixelblends::blendSparseRow (target.getPixelPointer (part.getX(), y), data.getPixelPointer (first, row), before);
        if (before < part.getWidth())
            pixelblends::blendSparseRow (target.getPixelPointer (part.getX() + before, y), data.getPixelPointer (0, row),
                                         part.getWidth() - before);
    }
}
