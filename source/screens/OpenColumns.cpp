/*
 * Keeps a flag and a run of rows for each column, with the span of columns opened so far. Opening
 * a column drops the running count of open columns, and the next search that needs the count
 * builds it again, so opens are best done before searches.
 */
#include "screens/OpenColumns.h"

#include "screens/CurveGeometry.h"

#include <algorithm>
#include <climits>

void OpenColumns::reset (int columns, int rowCount)
{
    width = std::max (0, columns);
    height = std::max (0, rowCount);
    isOpen.assign ((size_t) width, 0);
    rows.reset (width);
    all = true;
    openBeforeCounted = false;
}

void OpenColumns::openAll() noexcept
{
    // The flags are already zero while `all` is set, since neither open() nor openNew() writes
    // them then.
    if (! all)
        std::fill (isOpen.begin(), isOpen.end(), 0);
    all = true;
    openBeforeCounted = false;
}

void OpenColumns::closeAll() noexcept
{
    openAll();
    all = false;
    // An empty span, chosen so that the first column opened becomes both ends through min and max.
    from = INT_MAX;
    to = -1;
}

OpenColumns::Rows OpenColumns::open (int column, int top, int bottom)
{
    // As unsigned, a negative column turns into a huge one, so one comparison rejects both sides.
    if ((unsigned) column >= (unsigned) width)
        return {};
    if (all)
        return { top, bottom };
    openBeforeCounted = false;
    from = std::min (from, column);
    to = std::max (to, column);
    auto& opened = isOpen[(size_t) column];
    if (opened == 0)
    {
        opened = 1;
        rows.set (column, top, bottom);
        return { top, bottom };
    }
    // Rows opened before in this redraw were cleared for strokes to draw again: they stay
    // open, and so do the rows between them and these, which the caller clears with them.
    rows.add (column, top, bottom);
    return { rows.top (column), rows.bottom (column) };
}

void OpenColumns::openNew (int column, int top, int bottom)
{
    if (all || (unsigned) column >= (unsigned) width)
        return;
    openBeforeCounted = false;
    isOpen[(size_t) column] = 1;
    from = std::min (from, column);
    to = std::max (to, column);
    rows.set (column, top, bottom);
}

void OpenColumns::countOpenColumns()
{
    if (openBeforeCounted)
        return;
    openBefore.resize ((size_t) width + 1);
    openBefore[0] = 0;
    for (int c = 0; c < width; ++c)
        openBefore[(size_t) c + 1] = openBefore[(size_t) c] + isOpen[(size_t) c];
    openBeforeCounted = true;
}

int OpenColumns::nextOpen (int column)
{
    // The first column right of here with more open columns left of it than here.
    countOpenColumns();
    // With only column 3 of 5 open the counts are 0 0 0 0 1 1: from column 1 the search finds
    // index 4, so column 3 is returned. The column must lie within the image.
    const auto found = std::upper_bound (openBefore.begin() + column + 1, openBefore.end(), openBefore[(size_t) column]);
    return found == openBefore.end() ? width : (int) (found - openBefore.begin()) - 1;
}

bool OpenColumns::anyBetween (float left, float right)
{
    if (all)
        return true;
    countOpenColumns();
    // Written as a negation so that a NaN at either end also gives false.
    if (! (left <= right) || right < 0.0f || left >= (float) width)
        return false;
    const int first = std::max (0, curves::floorToInt (left)), last = std::min (width - 1, curves::floorToInt (right));
    return openBefore[(size_t) last + 1] > openBefore[(size_t) first];
}
