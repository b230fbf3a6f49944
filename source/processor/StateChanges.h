#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

// Changes of the state that take several steps (a program load sets "preset" and then
// one parameter after another; a restore, LEARN's hand-over and APPLY are alike), seen
// from a save on another thread. Such a change does not lock the state for its whole
// length: it sets parameters, which calls into the host, and a host may answer that
// only once one of its own threads, perhaps the very one saving, gets on. Instead the
// change keeps a copy of the state as it was just before it began, and a save made
// while it runs returns that copy: always one state the plug-in was in, never half of
// a change, and never a wait.
//
// Changes are made one at a time (a host's under hostCallLock with the message thread
// held, the others on the message thread); a change made inside another adds nothing.
class StateChanges
{
public:
    using Copy = std::function<juce::ValueTree()>;

    // One change, for the scope of this object. `copyNow` gives the whole state as it is.
    class Scope
    {
    public:
        Scope (StateChanges& changes, const Copy& copyNow);
        ~Scope();

    private:
        StateChanges& owner;
        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;
    };

    // The state as a save must see it: `copyNow()` when no change ran while it copied,
    // otherwise the state just before the change under way.
    juce::ValueTree whole (const Copy& copyNow) const;

    // True while a change runs on the message thread. It may then be inside a call into
    // the host with one of the framework's locks held, so waiting for that thread is no
    // use: what the host asks is handed to it instead.
    bool runningOnMessageThread() const noexcept { return onMessageThread.load(); }

private:
    juce::ValueTree before() const;

    // Odd while a change runs; a save that read the same even number before and after
    // its copy saw no change.
    std::atomic<std::uint64_t> sequence { 0 };
    std::atomic<int> depth { 0 };
    std::atomic<bool> onMessageThread { false };
    mutable std::mutex beforeLock; // guards only the copy below, never held while copying
    juce::ValueTree stateBefore;   // the state before the latest change (kept after it, still whole)
};
