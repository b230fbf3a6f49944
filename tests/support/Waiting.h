#pragma once

#include <chrono>
#include <functional>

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

} // namespace testwait
