/*
 * Replaces the global operator new and delete so that tests can count allocations, make large ones
 * fail, hold a thread inside one, or measure peak memory. A request passes through note(), which
 * may hold, refuse or count it, and is then allocated and added to the bytes held; deleting
 * subtracts them again. Counting and the failure limit belong to the calling thread, while the
 * hold and the held bytes are shared by the process.
 */
#include "support/CountingAllocator.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <thread>

#include <malloc.h>
#include <unistd.h>

namespace
{
thread_local bool counting = false;
thread_local std::size_t count = 0;
thread_local std::size_t requested = 0;
// The largest size means no limit, since no request can exceed it.
thread_local std::size_t failAbove = std::numeric_limits<std::size_t>::max();

// Bytes held by the whole process, and the most held since the last Peak opened.
std::atomic<long long> held { 0 };
std::atomic<long long> mostHeld { 0 };

// The hold: the size it waits for (0: none), the thread that opened it, its state and
// the thread it holds.
enum HoldState : int
{
    holdOpen,
    holdWaiting,
    holdReleased
};
std::atomic<std::size_t> holdBytes { 0 };
std::atomic<long> holdOpener { 0 };
std::atomic<int> holdState { holdReleased };
std::atomic<long> holdThread { 0 };

void waitIfHeld (std::size_t size)
{
    // A size of 0 stands for no hold, so a request for 0 bytes must not match it.
    if (size == 0 || holdBytes.load (std::memory_order_relaxed) != size)
        return;
    const long self = (long) ::gettid();
    int expected = holdOpen;
    // The opener is let through, since it has to stay free to release the hold. The exchange
    // succeeds for one thread per hold, and later requests of that size pass.
    if (self == holdOpener.load() || ! holdState.compare_exchange_strong (expected, holdWaiting))
        return;
    holdThread.store (self);
    while (holdState.load() == holdWaiting)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

void* track (void* p)
{
    // Uses the block's real size, which may exceed the request, because a plain delete is not told
    // the size and must subtract the same amount.
    const auto size = (long long) malloc_usable_size (p);
    const auto now = held.fetch_add (size, std::memory_order_relaxed) + size;
    auto most = mostHeld.load (std::memory_order_relaxed);
    // A failed exchange reloads `most`, so the loop ends once this value is stored or another
    // thread has stored a higher one.
    while (now > most && ! mostHeld.compare_exchange_weak (most, now, std::memory_order_relaxed))
    {
    }
    return p;
}

void release (void* p) noexcept
{
    if (p != nullptr)
        held.fetch_sub ((long long) malloc_usable_size (p), std::memory_order_relaxed);
    std::free (p);
}

void note (std::size_t size)
{
    waitIfHeld (size);
    // Refused requests throw before the counters move, so they are not counted.
    if (size > failAbove)
        throw std::bad_alloc();
    if (counting)
    {
        ++count;
        requested += size;
    }
}

void* allocate (std::size_t size)
{
    note (size);
    // malloc (0) may return null, which would look like a failure here, so at least one byte is
    // asked for.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return track (p);
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    note (size);
    const auto a = (std::size_t) alignment;
    // Rounds the size up to a multiple of the alignment: 100 bytes at 64 become 128.
    if (void* p = std::aligned_alloc (a, (size + a - 1) / a * a))
        return track (p);
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
#if ! defined(__cpp_sized_deallocation)
// <new> declares the sized forms only where the compiler calls them (GCC does, Clang 14
// does not unless asked); they are replaced for either.
void operator delete (void* p, std::size_t) noexcept;
void operator delete[] (void* p, std::size_t) noexcept;
void operator delete (void* p, std::size_t, std::align_val_t) noexcept;
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept;
#endif

void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }

namespace testalloc
{

// The counters are never reset; a scope reads them relative to its start. Scopes can nest, and the
// outer one includes what the inner one counted.
Scope::Scope() noexcept : startCount (count), startBytes (requested), wasCounting (counting)
{
    counting = true;
}

Scope::~Scope()
{
    counting = wasCounting;
}

std::size_t Scope::allocations() const noexcept
{
    return count - startCount;
}

std::size_t Scope::bytes() const noexcept
{
    return requested - startBytes;
}

FailAbove::FailAbove (std::size_t bytes) noexcept : previous (failAbove)
{
    failAbove = bytes;
}

FailAbove::~FailAbove()
{
    failAbove = previous;
}

HoldAllocation::HoldAllocation (std::size_t bytes) noexcept
{
    holdThread.store (0);
    holdOpener.store ((long) ::gettid());
    holdState.store (holdOpen);
    // Stored last, as this is what arms the hold: the opener and state must be in place before a
    // thread can match the size.
    holdBytes.store (bytes);
}

HoldAllocation::~HoldAllocation()
{
    // A held thread watches the state and not the size, so it must be released before the size is
    // cleared.
    release();
    holdBytes.store (0);
}

bool HoldAllocation::holding() const noexcept
{
    // The state changes just before the thread's id is stored, so both are checked and
    // heldThread() is then valid.
    return holdState.load() == holdWaiting && holdThread.load() != 0;
}

long HoldAllocation::heldThread() const noexcept
{
    return holdThread.load();
}

bool HoldAllocation::heldThreadHasEnded() const
{
    // A thread's entry under the process's tasks goes when the thread has ended.
    const auto id = heldThread();
    return id != 0 && ::access (("/proc/self/task/" + std::to_string (id)).c_str(), F_OK) != 0;
}

void HoldAllocation::release() noexcept
{
    holdState.store (holdReleased);
}

Peak::Peak() noexcept : base (held.load (std::memory_order_relaxed))
{
    // The high mark is shared, so opening a Peak restarts it for one already open.
    mostHeld.store (base, std::memory_order_relaxed);
}

std::size_t Peak::bytes() const noexcept
{
    const auto most = mostHeld.load (std::memory_order_relaxed);
    return most > base ? (std::size_t) (most - base) : 0;
}

} // namespace testalloc
