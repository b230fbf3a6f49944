#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Component::isShowing for a timer that asks many times a second: whether the window is
// minimised is asked of the window system at most twice a second, since on Linux every
// such question is a round trip to the display server. The rest (the component and its
// parents visible, on a window) is checked at every call.
class ShowingCheck
{
public:
    bool operator() (const juce::Component& c);

private:
    static constexpr juce::uint32 askEveryMs = 500;

    juce::uint32 lastAsked = 0;
    bool minimised = false;
    bool asked = false;
};
