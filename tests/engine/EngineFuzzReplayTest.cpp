// The engine fuzzer's saved inputs, run through the fuzzer's own entry in every build:
// each returns, and gives finite output wherever its input was finite. Among them are
// the scripts that once hung the engine, read outside its pitch search and gave an
// infinite output.
#include "fuzz/EngineFuzzInput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
std::vector<std::filesystem::path> savedInputs()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator (VIRELUNE_ENGINE_CORPUS))
        if (entry.is_regular_file())
            files.push_back (entry.path());
    std::sort (files.begin(), files.end());
    return files;
}

TEST (EngineFuzzReplay, EverySavedInputReturnsWithFiniteOutput)
{
    const auto files = savedInputs();
    ASSERT_FALSE (files.empty()) << "no saved inputs in " << VIRELUNE_ENGINE_CORPUS;

    for (const auto& path : files)
    {
        std::ifstream file (path, std::ios::binary);
        const std::vector<std::uint8_t> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
        const auto outcome = enginefuzz::run (bytes.data(), bytes.size());
        EXPECT_TRUE (outcome.ok) << path.filename() << ": " << outcome.failure;
    }
}
} // namespace
