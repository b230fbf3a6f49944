#include "processor/StateChanges.h"

#include <juce_events/juce_events.h>

StateChanges::Scope::Scope (StateChanges& changes, const Copy& copyNow) : owner (changes)
{
    if (owner.depth.fetch_add (1) != 0)
        return;

    auto copy = copyNow();
    {
        const std::lock_guard<std::mutex> guard (owner.beforeLock);
        owner.stateBefore = std::move (copy);
    }
    owner.onMessageThread.store (juce::MessageManager::existsAndIsCurrentThread());
    // Made odd before any step of the change, and seen so by a save that reads it after
    // copying (the fence orders this store before the change's own writes).
    owner.sequence.fetch_add (1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_seq_cst);
}

StateChanges::Scope::~Scope()
{
    if (owner.depth.fetch_sub (1) != 1)
        return;
    owner.onMessageThread.store (false);
    owner.sequence.fetch_add (1, std::memory_order_release);
}

juce::ValueTree StateChanges::before() const
{
    const std::lock_guard<std::mutex> guard (beforeLock);
    return stateBefore;
}

juce::ValueTree StateChanges::whole (const Copy& copyNow) const
{
    // A copy is taken again when a change began and ended while it was made; after a
    // few such turns (changes back to back) the state before the latest change serves.
    for (int turn = 0; turn < 4; ++turn)
    {
        const auto started = sequence.load (std::memory_order_acquire);
        if ((started & 1) != 0)
            return before();

        auto copy = copyNow();
        std::atomic_thread_fence (std::memory_order_seq_cst);
        if (sequence.load (std::memory_order_relaxed) == started)
            return copy;
    }
    return before();
}
