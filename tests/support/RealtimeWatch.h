#pragma once

#include <cstddef>

// Watches the current thread for what an audio callback must never do: allocate or
// free through the C allocator, lock a mutex, or wait on a condition or semaphore.
// The test binaries interpose those C functions; under a sanitizer, which interposes
// them itself, the watch is off and available() says so.
namespace testrt
{

struct Counts
{
    std::size_t allocations = 0; // malloc, calloc, realloc, the aligned forms
    std::size_t frees = 0;
    std::size_t locks = 0;       // mutex and read-write locks taken or tried
    std::size_t waits = 0;       // condition waits, semaphore waits, sleeps
};

bool available() noexcept;

class Watch
{
public:
    Watch() noexcept;
    ~Watch();
    Watch (const Watch&) = delete;
    Watch& operator= (const Watch&) = delete;

    Counts counts() const noexcept;

private:
    Counts start;
    bool wasWatching;
};

} // namespace testrt
