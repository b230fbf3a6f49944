#pragma once

#include <algorithm>
#include <climits>
#include <vector>

// For each column of an image, one run of rows from top to bottom (top > bottom: none):
// where a column holds ink, where it changed, which rows a redraw opened.
class ColumnRows
{
public:
    // `columns` columns, each with no rows.
    void reset (int columns)
    {
        tops.assign ((size_t) std::max (0, columns), INT_MAX);
        bottoms.assign ((size_t) std::max (0, columns), -1);
    }
    // Every column with the rows top to bottom.
    void setAll (int top, int bottom)
    {
        std::fill (tops.begin(), tops.end(), top);
        std::fill (bottoms.begin(), bottoms.end(), bottom);
    }

    int top (int column) const noexcept { return tops[(size_t) column]; }
    int bottom (int column) const noexcept { return bottoms[(size_t) column]; }
    bool any (int column) const noexcept { return top (column) <= bottom (column); }

    // The column's run widened to hold rows top to bottom (none when top > bottom).
    void add (int column, int top, int bottom) noexcept
    {
        if (top > bottom)
            return;
        tops[(size_t) column] = std::min (tops[(size_t) column], top);
        bottoms[(size_t) column] = std::max (bottoms[(size_t) column], bottom);
    }
    void set (int column, int top, int bottom) noexcept
    {
        tops[(size_t) column] = top;
        bottoms[(size_t) column] = bottom;
    }
    void forget (int column) noexcept { set (column, INT_MAX, -1); }

private:
    std::vector<int> tops, bottoms;
};
