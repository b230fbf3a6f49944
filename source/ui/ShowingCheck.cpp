/*
 * Walks up the parents, then asks the window, reusing its last minimised answer for up to 500 ms.
 */
#include "ui/ShowingCheck.h"

bool ShowingCheck::operator() (const juce::Component& c)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (! p->isVisible())
            return false;

    auto* peer = c.getPeer();
    if (peer == nullptr)
        return false;

    const auto now = juce::Time::getMillisecondCounter();
    // The unsigned difference stays right when the millisecond counter wraps to 0.
    if (! asked || now - lastAsked >= askEveryMs)
    {
        minimised = peer->isMinimised();
        lastAsked = now;
        asked = true;
    }
    return ! minimised;
}
