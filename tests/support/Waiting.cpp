#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <thread>

namespace testwait
{

bool until (const char* what, const std::function<bool()>& done, const std::function<void()>& step,
            std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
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

} // namespace testwait
