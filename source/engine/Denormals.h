#pragma once

#if defined(__SSE__) || defined(_M_X64)
 #include <xmmintrin.h>
#endif

namespace virelune
{

// Flushes denormal numbers to zero while it lives. A decaying voice or filter tail
// would otherwise slow every operation on it a hundredfold, and an engine rendering
// on a worker thread (LEARN, export) would give other samples than the same engine
// under the host's audio callback, which flushes them too.
class ScopedFlushDenormals
{
public:
#if defined(__SSE__) || defined(_M_X64)
    ScopedFlushDenormals() noexcept : saved (_mm_getcsr()) { _mm_setcsr (saved | flushBits); }
    ~ScopedFlushDenormals() { _mm_setcsr (saved); }

private:
    static constexpr unsigned int flushBits = 0x8040; // flush-to-zero and denormals-are-zero
    unsigned int saved;
#elif defined(__aarch64__)
    ScopedFlushDenormals() noexcept
    {
        asm volatile ("mrs %0, fpcr" : "=r"(saved));
        asm volatile ("msr fpcr, %0" : : "r"(saved | flushBit));
    }
    ~ScopedFlushDenormals() { asm volatile ("msr fpcr, %0" : : "r"(saved)); }

private:
    static constexpr unsigned long long flushBit = 1ull << 24;
    unsigned long long saved = 0;
#endif

public:
    ScopedFlushDenormals (const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator= (const ScopedFlushDenormals&) = delete;
};

} // namespace virelune
