/*
 * Each beat stores the time in an atomic, which isQuiet compares with the present from whatever
 * thread asks.
 */
#include "processor/MessageThreadPulse.h"

#include <chrono>

MessageThreadPulse::MessageThreadPulse()
{
    startTimer (beatMs);
}

MessageThreadPulse::~MessageThreadPulse()
{
    stopTimer();
}

bool MessageThreadPulse::isQuiet() const noexcept
{
    return nowMs() - lastBeat.load() > quietMs;
}

void MessageThreadPulse::timerCallback()
{
    lastBeat.store (nowMs());
}

// Steady clock: a change of the wall clock cannot fake a silence.
std::int64_t MessageThreadPulse::nowMs() noexcept
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
