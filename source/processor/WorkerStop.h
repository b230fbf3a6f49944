#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// How the plug-in's worker threads (capture, export, LEARN) are stopped: asked, waited
// for, and never killed. The framework's stopThread kills a thread that outlasts its
// wait, which can leave a file half-written or a lock of the allocator or of a library
// held for good. A worker polls its cancel flag often, so the wait is normally short;
// when it is not over in time, the worker is let go instead and finishes on its own.
namespace workers
{

// Raises the thread's exit flag (the caller raises its own cancel flag first) and
// waits for it to end, for at most waitMs. False when it is still running.
[[nodiscard]] inline bool askToEndAndWait (juce::Thread& thread, int waitMs)
{
    thread.signalThreadShouldExit();
    return thread.waitForThreadToExit (waitMs);
}

// Leaves a worker that did not end in time to finish on its own. A running thread's
// object cannot be deleted, so it is released and never freed: the worker must own,
// or share, everything it still touches. It costs one small object, in a case that a
// worker polling its flag never meets.
template <typename Worker>
void letGo (std::unique_ptr<Worker>& worker)
{
    [[maybe_unused]] auto* left = worker.release();
}

} // namespace workers
