#include "processor/HandedHostCalls.h"

HandedHostCalls::HandedHostCalls (std::function<void (const Call&)> carryOutOnMessageThread)
    : carryOut (std::move (carryOutOnMessageThread))
{
}

HandedHostCalls::~HandedHostCalls()
{
    cancelPendingUpdate();
}

void HandedHostCalls::hand (Call call, juce::ValueTree after)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        calls.push_back (std::move (call));
        promise = std::move (after);
    }
    triggerAsyncUpdate();
}

juce::ValueTree HandedHostCalls::promised() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return promise;
}

// A call leaves the queue only once it is done, so that the promise stands until the
// state itself is what it promised.
void HandedHostCalls::handleAsyncUpdate()
{
    for (;;)
    {
        std::unique_lock<std::mutex> guard (lock);
        if (calls.empty())
            return;
        const Call next = calls.front(); // copied, not assigned: assigning an empty block hands memcpy a null pointer
        guard.unlock();

        carryOut (next);

        guard.lock();
        calls.pop_front();
        if (calls.empty())
            promise = {};
    }
}
