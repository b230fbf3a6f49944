#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <deque>
#include <functional>
#include <mutex>

// Host calls that a host's thread could not make itself, because the message thread
// could not be parked (it was busy in a call into the host, or did not answer in
// time), carried out on the message thread instead, in the order they came. Until
// they are done, the state the host asks for is the one they will leave, so that a
// host reading back its program or saving at once hears what it asked for.
class HandedHostCalls : private juce::AsyncUpdater
{
public:
    // A program to load (program >= 0), or a saved state to restore.
    struct Call
    {
        int program = -1;
        juce::MemoryBlock state;
    };

    explicit HandedHostCalls (std::function<void (const Call&)> carryOutOnMessageThread);
    ~HandedHostCalls() override;

    // Host's thread: queues `call`; `after` is the whole state once it is done.
    void hand (Call call, juce::ValueTree after);

    // The whole state once every queued call is done, or an invalid tree when none waits.
    juce::ValueTree promised() const;

private:
    void handleAsyncUpdate() override;

    const std::function<void (const Call&)> carryOut;
    mutable std::mutex lock; // guards the queue and the promise; never held while carrying out
    std::deque<Call> calls;
    juce::ValueTree promise;

    HandedHostCalls (const HandedHostCalls&) = delete;
    HandedHostCalls& operator= (const HandedHostCalls&) = delete;
};
