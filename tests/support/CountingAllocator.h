#pragma once

#include <cstddef>

// Counts heap allocations made by the current thread while a scope is open. The test
// binaries replace the global operator new, so every allocation through it is seen.
namespace testalloc
{

class Scope
{
public:
    Scope() noexcept;
    ~Scope();
    Scope (const Scope&) = delete;
    Scope& operator= (const Scope&) = delete;

    std::size_t allocations() const noexcept;
    std::size_t bytes() const noexcept; // requested by those allocations

private:
    std::size_t startCount;
    std::size_t startBytes;
    bool wasCounting;
};

// While it lives, every allocation of more than `bytes` made by the current thread
// fails with std::bad_alloc, as when memory runs out.
class FailAbove
{
public:
    explicit FailAbove (std::size_t bytes) noexcept;
    ~FailAbove();
    FailAbove (const FailAbove&) = delete;
    FailAbove& operator= (const FailAbove&) = delete;

private:
    std::size_t previous;
};

// Holds another thread inside an allocation, as a stalled disk or a busy lock would:
// while it lives, the first allocation of exactly `bytes` bytes made by a thread
// other than the one that opened it waits there until release() or the end of the
// hold. One at a time.
class HoldAllocation
{
public:
    explicit HoldAllocation (std::size_t bytes) noexcept;
    ~HoldAllocation();
    HoldAllocation (const HoldAllocation&) = delete;
    HoldAllocation& operator= (const HoldAllocation&) = delete;

    // Whether a thread is waiting in the held allocation now.
    bool holding() const noexcept;

    // The system's id of the thread that was held (0 before one was), and whether
    // that thread has ended since.
    long heldThread() const noexcept;
    bool heldThreadHasEnded() const;

    // Lets the held thread go on; an allocation after it is not held.
    void release() noexcept;
};

// The most heap memory the whole process held at once while it lives, above what it
// held when it opened (as the allocator reports block sizes). One at a time.
class Peak
{
public:
    Peak() noexcept;
    Peak (const Peak&) = delete;
    Peak& operator= (const Peak&) = delete;

    std::size_t bytes() const noexcept;

private:
    long long base;
};

} // namespace testalloc
