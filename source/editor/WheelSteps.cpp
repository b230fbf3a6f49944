/*
 * Reduces wheel events to single steps: step takes the sign from direction and lets a smooth
 * stroke through only once.
 */
#include "editor/WheelSteps.h"

#include <cmath>

int WheelSteps::direction (const juce::MouseWheelDetails& wheel) noexcept
{
    if (wheel.isInertial || ! (std::abs (wheel.deltaY) > std::abs (wheel.deltaX)))
        return 0;
    return wheel.deltaY > 0.0f ? 1 : -1;
}

int WheelSteps::step (const juce::MouseWheelDetails& wheel, juce::Time eventTime) noexcept
{
    const int turn = direction (wheel);
    if (! wheel.isSmooth)
        return turn;

    // Every smooth event, stepping or not, keeps the current stroke alive.
    const auto now = eventTime.toMilliseconds();
    // An event time earlier than the last one makes the difference negative, so it starts a new
    // stroke too.
    const bool sameStroke = inSmoothStroke && now - lastSmoothMs < pauseMs && now >= lastSmoothMs;
    lastSmoothMs = now;
    if (turn == 0)
        return 0;

    inSmoothStroke = true;
    return sameStroke ? 0 : turn;
}
