/*
 * Replaces C allocator, pthread, semaphore and sleep functions with versions that count a call
 * when the calling thread is being watched, then pass it to the C library. The flag and the
 * counters belong to each thread, and the counters only grow. A Watch copies them when it opens
 * and reports the difference, so watches can nest. In a sanitizer build the replacements are left
 * out and a Watch reports zeros.
 */
#include "support/RealtimeWatch.h"

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define VIRELUNE_SANITIZED 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 // A compiler may pass both tests; defining the macro twice with the same value is allowed.
 #define VIRELUNE_SANITIZED 1
#endif

#ifndef VIRELUNE_SANITIZED

 #include <dlfcn.h>
 #include <malloc.h>
 #include <pthread.h>
 #include <semaphore.h>
 #include <time.h>
 #include <unistd.h>

 #include <cerrno>
 #include <cstdlib>

namespace
{
// Both start from constants, so reading them inside malloc runs no initialiser that could itself
// allocate.
thread_local bool watching = false;
thread_local testrt::Counts seen;

template <typename Function>
Function next (const char* name)
{
    // RTLD_NEXT looks past the object that holds the wrapper, so the search finds the library's
    // function and the wrapper does not call itself.
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}
} // namespace

// glibc's own allocator, which every function below hands the work to.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);
extern "C" void __libc_free (void*);

extern "C"
{
void* malloc (size_t size)
{
    if (watching)
        ++seen.allocations;
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    if (watching)
        ++seen.allocations;
    return __libc_calloc (count, size);
}

void* realloc (void* p, size_t size)
{
    // Counts as one allocation even when the block shrinks or stays in place, and a block it moves
    // away from is not counted as a free.
    if (watching)
        ++seen.allocations;
    return __libc_realloc (p, size);
}

void* memalign (size_t alignment, size_t size)
{
    if (watching)
        ++seen.allocations;
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    if (watching)
        ++seen.allocations;
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** out, size_t alignment, size_t size)
{
    if (watching)
        ++seen.allocations;
    // The alignment must be a multiple of the pointer size and a power of two. With 8-byte
    // pointers 16 passes, 4 fails the first test, and 24 fails the second because 24 & 23 is 16. A
    // rejected call has already been counted.
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = __libc_memalign (alignment, size);
    // On failure *out keeps its old value, and the error is the return value.
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}

void free (void* p)
{
    // Freeing null releases nothing, so it is not counted.
    if (watching && p != nullptr)
        ++seen.frees;
    __libc_free (p);
}

 // The real function is looked up on first use; a guarded static would itself take
 // a lock on some systems.
 #define VIRELUNE_COUNTED(kind, name, signature, arguments)                      \
    static int (*real_##name) signature = nullptr;                              \
    int name signature                                                          \
    {                                                                           \
        if (real_##name == nullptr)                                             \
            real_##name = next<int (*) signature> (#name);                      \
        if (watching)                                                           \
            ++seen.kind;                                                        \
        return real_##name arguments;                                           \
    }

// The count goes up before the real call, so a try or timed lock counts even when it does not get
// the mutex.
VIRELUNE_COUNTED (locks, pthread_mutex_lock, (pthread_mutex_t* m), (m))
VIRELUNE_COUNTED (locks, pthread_mutex_trylock, (pthread_mutex_t* m), (m))
VIRELUNE_COUNTED (locks, pthread_mutex_timedlock, (pthread_mutex_t* m, const struct timespec* t), (m, t))
VIRELUNE_COUNTED (locks, pthread_rwlock_rdlock, (pthread_rwlock_t* l), (l))
VIRELUNE_COUNTED (locks, pthread_rwlock_wrlock, (pthread_rwlock_t* l), (l))
VIRELUNE_COUNTED (locks, pthread_spin_lock, (pthread_spinlock_t* l), (l))
VIRELUNE_COUNTED (waits, pthread_cond_wait, (pthread_cond_t* c, pthread_mutex_t* m), (c, m))
VIRELUNE_COUNTED (waits, pthread_cond_timedwait, (pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t), (c, m, t))
VIRELUNE_COUNTED (waits, sem_wait, (sem_t* s), (s))
VIRELUNE_COUNTED (waits, sem_timedwait, (sem_t* s, const struct timespec* t), (s, t))
VIRELUNE_COUNTED (waits, nanosleep, (const struct timespec* t, struct timespec* r), (t, r))
VIRELUNE_COUNTED (waits, usleep, (useconds_t u), (u))

 #undef VIRELUNE_COUNTED
}

namespace testrt
{
bool available() noexcept { return true; }

// An inner Watch remembers that watching was already on, so its end leaves the outer one running.
// Watches must therefore end in reverse order, on the thread that opened them.
Watch::Watch() noexcept : start (seen), wasWatching (watching) { watching = true; }
Watch::~Watch() { watching = wasWatching; }

// Reads the calling thread's counters, so call it on the thread that opened the Watch. With 5
// allocations seen at the start and 8 now, it reports 3.
Counts Watch::counts() const noexcept
{
    return { seen.allocations - start.allocations, seen.frees - start.frees,
             seen.locks - start.locks, seen.waits - start.waits };
}
} // namespace testrt

#else

namespace testrt
{
bool available() noexcept { return false; }
Watch::Watch() noexcept : wasWatching (false) {}
Watch::~Watch() = default;
Counts Watch::counts() const noexcept { return {}; }
} // namespace testrt

#endif
