#pragma once

#include <utility>

// A screen's repaint after a tick. `Screen` keeps `shown`, what it showed at the last tick,
// and knows what it shows now (`shownNow`), whether two of those are drawn with the same
// setup (`sameSetup`) and the area in which they differ (`changedArea`). With the same
// setup only that area is repainted, else the whole screen. Hidden, nothing is, and the
// screen is painted whole when shown again.
template <typename Screen>
void repaintWhatChanged (Screen& screen, bool showing)
{
    if (! showing)
    {
        screen.shown = {};
        return;
    }
    auto now = screen.shownNow();
    if (Screen::sameSetup (screen.shown, now))
        for (const auto& area : Screen::changedArea (screen.shown, now))
            screen.repaint (area);
    else
        screen.repaint();
    screen.shown = std::move (now);
}
