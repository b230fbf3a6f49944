#include "processor/MessageThreadHold.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

MessageThreadHold::~MessageThreadHold()
{
    release();
}

bool MessageThreadHold::acquire (int waitMs)
{
    if (entered)
        return true;

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->currentThreadHasLockedMessageManager())
        return true; // no message thread, or this thread is it (or holds it already)

    // The framework's lock waits until it is aborted; a small watchdog aborts it when
    // the time is up, so no host call can hang on a message thread that never comes.
    lock.emplace();
    auto& parked = *lock;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread watchdog;
    try
    {
        watchdog = std::thread ([&]
        {
            std::unique_lock<std::mutex> guard (mutex);
            if (! done.wait_for (guard, std::chrono::milliseconds (waitMs), [&] { return finished; }))
                parked.abort();
        });
    }
    catch (const std::system_error&)
    {
        return false; // without a watchdog the wait could be endless: go on without the hold
    }

    entered = parked.tryEnter();
    {
        const std::lock_guard<std::mutex> guard (mutex);
        finished = true;
    }
    done.notify_one();
    watchdog.join();
    return entered;
}

void MessageThreadHold::release()
{
    if (entered)
        lock->exit();
    entered = false;
}
