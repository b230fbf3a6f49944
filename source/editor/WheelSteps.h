#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Turns mouse-wheel events into steps of a control that moves one item at a time (a
// switch, the preset bar, the take display). Only a turn that is mostly vertical
// steps: a zero delta, a sideways swipe and the inertia a trackpad sends after the
// fingers lift step nothing. A notched wheel steps once per notch; a trackpad swipe,
// which arrives as a stream of small deltas, steps once, and the next step needs a
// pause of `pauseMs` in the stream. Otherwise one stroke across the preset bar would
// load several presets, each overwriting the user's settings.
class WheelSteps
{
public:
    static constexpr juce::int64 pauseMs = 250;

    // +1 for a turn upwards (a positive vertical delta), -1 downwards, 0 for none.
    int step (const juce::MouseWheelDetails& wheel, juce::Time eventTime) noexcept;

    // The direction of a turn, before any trackpad burst is taken into account.
    static int direction (const juce::MouseWheelDetails& wheel) noexcept;

private:
    juce::int64 lastSmoothMs = 0;
    bool inSmoothStroke = false;
};
