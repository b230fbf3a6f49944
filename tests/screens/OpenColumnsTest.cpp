// What a redraw opens of an image's columns: a column opened twice in one redraw keeps
// open every row either opening cleared, so that strokes draw all of them again.
#include "screens/OpenColumns.h"

#include <gtest/gtest.h>

TEST (OpenColumns, AColumnOpenedTwiceKeepsEveryRowEitherOpened)
{
    const struct
    {
        const char* name;
        int firstTop, firstBottom, secondTop, secondBottom;
        int top, bottom; // open after both, and what the second asks to clear
    } cases[] = {
        { "part after all of it", 0, 39, 10, 20, 0, 39 },
        { "all of it after part", 10, 20, 0, 39, 0, 39 },
        { "apart: the rows between too", 2, 5, 30, 33, 2, 33 },
        { "overlapping", 5, 15, 10, 25, 5, 25 },
    };
    for (const auto& c : cases)
    {
        OpenColumns open;
        open.reset (8, 40);
        open.closeAll();
        const auto first = open.open (3, c.firstTop, c.firstBottom);
        EXPECT_EQ (first.top, c.firstTop) << c.name;
        EXPECT_EQ (first.bottom, c.firstBottom) << c.name;
        const auto second = open.open (3, c.secondTop, c.secondBottom);
        EXPECT_EQ (second.top, c.top) << c.name;
        EXPECT_EQ (second.bottom, c.bottom) << c.name;
        EXPECT_FLOAT_EQ (open.rowsFrom (3), (float) c.top) << c.name;
        EXPECT_FLOAT_EQ (open.rowsTo (3), (float) c.bottom + 1.0f) << c.name;
        EXPECT_EQ (open.next (0), 3) << c.name;
    }
}

// A new redraw forgets what the last one opened: a column opened in it gets only its rows.
TEST (OpenColumns, ANewRedrawStartsFromNothingOpen)
{
    OpenColumns open;
    open.reset (8, 40);
    open.closeAll();
    (void) open.open (3, 0, 39);
    open.closeAll();
    EXPECT_EQ (open.next (0), 8);
    const auto rows = open.open (3, 10, 20);
    EXPECT_EQ (rows.top, 10);
    EXPECT_EQ (rows.bottom, 20);
    EXPECT_FALSE (open.anyBetween (0.0f, 2.9f));
    EXPECT_TRUE (open.anyBetween (2.0f, 3.5f));
}
