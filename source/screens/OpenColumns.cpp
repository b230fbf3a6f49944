#include "screens/OpenColumns.h"

#include "screens/CurveGeometry.h"

#include <algorithm>
#include <climits>

void OpenColumns::reset (int columns, int rowCount)
{
    width = std::max (0, columns);
    height = std::max (0, rowCount);
    chosen.assign ((size_t) width, 0);
    rows.reset (width);
    all = true;
    counted = false;
}

void OpenColumns::openAll() noexcept
{
    if (! all)
        std::fill (chosen.begin(), chosen.end(), 0);
    all = true;
    counted = false;
}

void OpenColumns::closeAll() noexcept
{
    openAll();
    all = false;
    from = INT_MAX;
    to = -1;
}

void OpenColumns::open (int column, int top, int bottom)
{
    if (all || column < 0 || column >= width)
        return;
    counted = false;
    chosen[(size_t) column] = 1;
    from = std::min (from, column);
    to = std::max (to, column);
    rows.set (column, top, bottom);
}

void OpenColumns::count()
{
    if (counted)
        return;
    chosenBefore.resize ((size_t) width + 1);
    chosenBefore[0] = 0;
    for (int c = 0; c < width; ++c)
        chosenBefore[(size_t) c + 1] = chosenBefore[(size_t) c] + chosen[(size_t) c];
    counted = true;
}

int OpenColumns::nextChosen (int column)
{
    // The first column right of here with more chosen columns left of it than here.
    count();
    const auto found = std::upper_bound (chosenBefore.begin() + column + 1, chosenBefore.end(), chosenBefore[(size_t) column]);
    return found == chosenBefore.end() ? width : (int) (found - chosenBefore.begin()) - 1;
}

bool OpenColumns::anyBetween (float left, float right)
{
    if (all)
        return true;
    count();
    if (! (left <= right) || right < 0.0f || left >= (float) width)
        return false;
    const int first = std::max (0, curves::floorToInt (left)), last = std::min (width - 1, curves::floorToInt (right));
    return chosenBefore[(size_t) last + 1] > chosenBefore[(size_t) first];
}
