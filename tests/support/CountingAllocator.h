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
