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

} // namespace testalloc
