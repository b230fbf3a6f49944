#pragma once

// Marks a function whose loops the compiler vectorises: it is built once for each
// instruction set below and the widest one the processor has is chosen when the
// program loads. Where a function is written out for each instruction set instead
// (target ("default"), target ("avx2") ...), VIRELUNE_HAS_VECTOR_VERSIONS says the
// build supports that. Every lane does exactly what the scalar code does, so the results
// are the same to the last bit on every processor.
//
// Off under the sanitizers, whose runtime is not ready yet when the loader runs the
// function that makes the choice.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__) \
    && ! defined(__SANITIZE_THREAD__) && ! defined(__SANITIZE_ADDRESS__)
 #define VIRELUNE_HAS_VECTOR_VERSIONS 1
 #define VIRELUNE_VECTOR_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
 #define VIRELUNE_HAS_VECTOR_VERSIONS 0
 #define VIRELUNE_VECTOR_CLONES
#endif
