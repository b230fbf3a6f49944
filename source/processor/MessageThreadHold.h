#pragma once

#include <juce_events/juce_events.h>

#include <optional>

// Keeps the framework's message thread parked between two of its messages while a
// host's own thread changes what that thread also touches: the parameter tree (its
// timer writes it), LEARN's timers and asynchronous update, and the processor's
// members when it is deleted. While it is held nothing of the processor runs on the
// message thread, so the holder's changes are whole when that thread next looks.
//
// The wait is bounded. A message thread that is blocked (for instance inside a call
// into a host that is itself waiting for the thread that asks) or no longer
// dispatching is not waited for past `waitMs`: the holder then goes on without it
// rather than hang the host. See ThreadContract.h for who takes it, and the order.
class MessageThreadHold
{
public:
    static constexpr int defaultWaitMs = 5000;

    MessageThreadHold() = default;
    // Lets go, if held.
    ~MessageThreadHold();

    // True when, from now until release(), no message runs on the message thread
    // except on this one: this is the message thread, or none exists, or it was
    // parked within waitMs. False when the wait ran out.
    bool acquire (int waitMs = defaultWaitMs);
    void release();

private:
    // A new lock for every hold: the framework's keeps an abort that came after it was
    // entered, which would fail the next wait at once.
    std::optional<juce::MessageManager::Lock> lock;
    bool entered = false;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadHold)
};

// Holds the message thread for the scope of a host's call.
class ScopedMessageThreadHold
{
public:
    ScopedMessageThreadHold() { hold.acquire(); }

private:
    MessageThreadHold hold;

    JUCE_DECLARE_NON_COPYABLE (ScopedMessageThreadHold)
};
