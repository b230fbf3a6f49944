#pragma once

#include <atomic>

namespace virelune
{

// A value that the processing thread writes and other threads read without a lock.
// Plain values are relaxed; a counter published after its data uses release, and a
// reader that loads it with acquire sees the data stored before it.
template <typename T>
struct Published
{
    std::atomic<T> value {};

    Published() = default;
    Published (T initial) noexcept : value (initial) {}
    Published (const Published&) = delete;
    Published& operator= (const Published&) = delete;

    void store (T v) noexcept { value.store (v, std::memory_order_relaxed); }
    T load() const noexcept { return value.load (std::memory_order_relaxed); }

    void publish (T v) noexcept { value.store (v, std::memory_order_release); }
    T acquire() const noexcept { return value.load (std::memory_order_acquire); }
};

} // namespace virelune
