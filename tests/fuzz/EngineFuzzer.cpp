// libFuzzer entry for the engine: every input is a script of what an owner does to a
// Doubler (EngineFuzzInput.h). A crash, a block that does not return (libFuzzer's
// -timeout) and a non-finite output from finite input all fail it.
#include "fuzz/EngineFuzzInput.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto outcome = enginefuzz::run (data, size);
    if (! outcome.ok)
    {
        std::fprintf (stderr, "engine fuzzer: %s\n", outcome.failure.c_str());
        std::abort();
    }
    return 0;
}
