/*
 * Puts a time limit on waiting, so a stuck condition fails the test instead of hanging it. Worker
 * sets a flag when its body returns, and join polls that flag through until before it joins the
 * thread.
 */
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace testwait
{

bool until (const char* what, const std::function<bool()>& done, const std::function<void()>& step,
            std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so one already met succeeds even with a zero
    // limit.
    while (! done())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            ADD_FAILURE() << "gave up after " << std::chrono::duration<double> (limit).count() << " s waiting for " << what;
            return false;
        }
        if (step)
            step();
        else
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

Worker::Worker (std::function<void()> body)
    : thread ([this, run = std::move (body)]
              {
                  run();
                  done.store (true);
              })
{
}

Worker::~Worker()
{
    if (! thread.joinable())
        return;
    if (! gaveUp && join ("a test's thread to finish"))
        return;
    std::fflush (stdout);
    std::fputs ("a test's thread never finished: the run ends here\n", stderr);
    // Destroying a joinable std::thread would end the process anyway; this way the reason is
    // printed first.
    std::abort();
}

bool Worker::join (const char* what, std::chrono::milliseconds limit)
{
    if (! thread.joinable())
        return true;
    if (gaveUp)
        return false;
    if (! until (what, [this] { return done.load(); }, {}, limit))
    {
        // Remembered so that later joins and the destructor do not wait out the limit again.
        gaveUp = true;
        return false;
    }
    thread.join();
    return true;
}

} // namespace testwait
