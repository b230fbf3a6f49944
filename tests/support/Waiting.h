#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// Waiting for another thread (the capture, the export, LEARN's worker, the message
// loop) to get somewhere. Every wait in the tests ends: a thread that hangs or never
// wakes fails the test that waited for it, instead of holding the run until its
// time limit.
namespace testwait
{

// Far beyond what the slowest build (sanitizers, every core busy with other work)
// needs for any wait here, so that only a fault reaches it.
constexpr std::chrono::seconds patience { 120 };

// Runs `step` (by default a sleep of a millisecond) until `done` holds. When `limit`
// passes first, records a failure that names `what` was awaited and returns false.
[[nodiscard]] bool until (const char* what, const std::function<bool()>& done,
                          const std::function<void()>& step = {},
                          std::chrono::milliseconds limit = patience);

// A thread of a test that says when it has finished, so that the test waits for it
// with a deadline rather than in a join that may never return. The body must end on
// its own (a bounded loop, or one that watches a flag the test raises).
class Worker
{
public:
    explicit Worker (std::function<void()> body);

    // Joins the thread if it has not been joined. When it has still not finished after
    // the tests' patience the run ends here: the thread uses what the test's frame
    // holds, so it can neither be left running nor be waited for without end.
    ~Worker();

    // Waits until the body has returned, then joins. When `limit` passes first,
    // records a failure that names `what` and returns false, as every later call does
    // at once.
    [[nodiscard]] bool join (const char* what, std::chrono::milliseconds limit = patience);

    bool finished() const noexcept { return done.load(); }

private:
    std::atomic<bool> done { false };
    bool gaveUp = false;
    std::thread thread;

    Worker (const Worker&) = delete;
    Worker& operator= (const Worker&) = delete;
};

} // namespace testwait
