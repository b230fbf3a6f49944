#pragma once

#include <functional>
#include <memory>

// Keeps the framework's message thread parked between two of its messages while a
// host's own thread changes what that thread also touches: the parameter tree (its
// timer writes it), LEARN's timers and asynchronous update, and the processor's
// members when it is deleted. While it is held nothing of the processor runs on the
// message thread, so the holder's changes are whole when that thread next looks.
//
// The message thread is parked by a message of the hold's own, which waits there until
// the hold lets go. (The framework's message-manager lock does the same, but in this
// version its waiting object can be destroyed while the message thread still signals
// it.) The wait for the message thread is bounded: one that is blocked (for instance
// inside a call into a host that is itself waiting for the thread that asks) or no
// longer dispatching is not waited for past `waitMs`, nor once the caller says that
// waiting is pointless. The caller then does without the hold as it can: it hands its
// work to the message thread, or goes on. See ThreadContract.h for who takes it, what
// each does without it, and the order.
class MessageThreadHold
{
public:
    static constexpr int defaultWaitMs = 5000;

    MessageThreadHold() = default;
    // Lets go, if held.
    ~MessageThreadHold();

    // True when, from now until release(), no message runs on the message thread
    // except on this one: this is the message thread (or holds the framework's lock),
    // or none exists, or it was parked within waitMs. False when the wait ran out, or
    // when `giveUp`, asked every few milliseconds while waiting, said that waiting is
    // pointless (the message thread is known to be busy somewhere it may stay).
    bool acquire (int waitMs = defaultWaitMs, const std::function<bool()>& giveUp = {});
    void release();

    struct Parking;

private:
    std::shared_ptr<Parking> parking; // shared with the message that parks the thread

    MessageThreadHold (const MessageThreadHold&) = delete;
    MessageThreadHold& operator= (const MessageThreadHold&) = delete;
};
