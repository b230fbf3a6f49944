#pragma once

#include "screens/ColumnRows.h"

#include <vector>

// Which parts of a CurveImage its strokes and fills may draw into: all of it, or, while
// a redraw lasts, the columns it opened, each in a run of rows. Strokes pass over every
// column that is not open, so that a tick that draws a few columns at each end of its
// curves pays nothing for those between.
class OpenColumns
{
public:
    // An image `columns` x `rows`, all of it open.
    void reset (int columns, int rows);

    // All of the image open, as it is outside a redraw.
    void openAll() noexcept;
    // Nothing open until open() opens it: a redraw begins.
    void closeAll() noexcept;
    bool allOpen() const noexcept { return all; }

    // The rows of a column open, from top to bottom (top > bottom: none).
    struct Rows
    {
        int top = 0, bottom = -1;
    };

    // Opens a column in the rows top to bottom (top <= bottom), widened to hold the rows
    // it opened before in this redraw: returns the rows now open there, which the caller
    // clears, since strokes draw again in all of them (none outside the image; with all
    // of the image open, the rows asked for).
    Rows open (int column, int top, int bottom);
    // Opens a column in the rows top to bottom where the redraw has not opened it yet: for
    // a redraw that opens each column once, in one pass, with no rows to widen.
    void openNew (int column, int top, int bottom);

    // The first and last columns open (first > last: none).
    int first() const noexcept { return all ? 0 : from; }
    int last() const noexcept { return all ? width - 1 : to; }
    // The first column open from `column` on (the image's width: none).
    int next (int column)
    {
        return all || column >= width || isOpen[(size_t) column] != 0 ? column : nextOpen (column);
    }
    // Whether a column open lies from x `left` to x `right`.
    bool anyBetween (float left, float right);
    // The rows open in a column that is open, as the edges of pixels: from the top of
    // rowsFrom's to the bottom of rowsTo's.
    float rowsFrom (int column) const noexcept { return all ? 0.0f : (float) rows.top (column); }
    float rowsTo (int column) const noexcept { return all ? (float) height : (float) rows.bottom (column) + 1.0f; }

private:
    int nextOpen (int column);
    // Counts the open columns left of each, once for all the opens of a redraw.
    void countOpenColumns();

    bool all = true;
    int width = 0, height = 0;
    int from = 0, to = -1;
    std::vector<char> isOpen;     // per column, in a redraw
    std::vector<int> openBefore;  // open columns left of each column, and in all
    bool openBeforeCounted = false;
    ColumnRows rows;
};
