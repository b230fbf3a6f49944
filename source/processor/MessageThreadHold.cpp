#include "processor/MessageThreadHold.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

struct MessageThreadHold::Parking
{
    std::mutex mutex;
    std::condition_variable changed;
    bool parked = false;    // the message thread waits in the parking message
    bool released = false;  // the hold let go: the message thread may go on
    bool abandoned = false; // the hold stopped waiting before the message came
};

namespace
{
// Runs on the message thread: waits there, between two messages, until the hold lets
// go, unless the hold had stopped waiting for it by then.
class ParkingMessage final : public juce::MessageManager::MessageBase
{
public:
    explicit ParkingMessage (std::shared_ptr<MessageThreadHold::Parking> toShare) : parking (std::move (toShare)) {}

    void messageCallback() override
    {
        std::unique_lock<std::mutex> guard (parking->mutex);
        if (parking->abandoned)
            return;
        parking->parked = true;
        parking->changed.notify_all();
        parking->changed.wait (guard, [this] { return parking->released; });
    }

private:
    const std::shared_ptr<MessageThreadHold::Parking> parking;
};
} // namespace

MessageThreadHold::~MessageThreadHold()
{
    release();
}

bool MessageThreadHold::acquire (int waitMs, const std::function<bool()>& giveUp)
{
    if (parking != nullptr)
        return true;

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->currentThreadHasLockedMessageManager())
        return true; // no message thread, or this thread is it (or holds it already)

    auto shared = std::make_shared<Parking>();
    if (! (new ParkingMessage (shared))->post())
        return false; // the message loop is shutting down (the message deleted itself)

    // Waited for in short slices, so that a reason to give up is seen soon.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (waitMs);
    std::unique_lock<std::mutex> guard (shared->mutex);
    for (;;)
    {
        const auto slice = std::min (deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds (5));
        if (shared->changed.wait_until (guard, slice, [&] { return shared->parked; }))
            break;
        if (std::chrono::steady_clock::now() >= deadline || (giveUp && giveUp()))
        {
            shared->abandoned = true;
            return false;
        }
    }
    parking = std::move (shared);
    return true;
}

void MessageThreadHold::release()
{
    if (parking == nullptr)
        return;
    {
        const std::lock_guard<std::mutex> guard (parking->mutex);
        parking->released = true;
    }
    parking->changed.notify_all();
    parking = nullptr;
}
