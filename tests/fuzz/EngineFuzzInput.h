#pragma once

#include "engine/Parameters.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The engine fuzzer's input: a sample rate and a block size for prepare, then a
// script of steps an owner of the engine might take, read from the bytes until they
// run out. Shared by the libFuzzer target and by the test that replays the saved
// inputs in every build.
//
//   rate      1 byte: an entry of a table of rates (served, just outside the range,
//             absurd); 255 takes the next 8 bytes as the rate itself
//   block     2 bytes: the largest block, 1 to 4096 samples
//   then steps, each 1 byte of kind and its own bytes:
//     parameters  one byte per field, spread over the range the parameter layout gives
//     play        a block at the song position after the last one
//     stop        a block with no position
//     jump        a block at a position of 8 bytes of its own
//     extreme     a block at one of a table of far positions (the int64 extremes, 2^62)
//     loop back   a block up to a million samples before the last position
//     reset       reset to a position of the extreme table
//     prepare     prepare again at a rate and block size as above
// A block is 2 bytes of length (0 to the block size), 1 byte of flags (stereo input,
// stereo output, in place, the signal) and up to 7 special samples (NaN, infinities,
// the float range, ±3.4e38) at chosen places.
namespace enginefuzz
{

enum class Step : std::uint8_t
{
    parameters = 0,
    play,
    stop,
    jump,
    extreme,
    loopBack,
    reset,
    prepare,
    count
};

enum class Signal : std::uint8_t
{
    silence = 0,
    voice,      // a pulse train at a pitch and level of its own
    noise,
    loudest     // noise at ±3.4e38, where sums of two samples overflow
};

enum class Special : std::uint8_t
{
    notANumber = 0,
    plusInfinity,
    minusInfinity,
    largest,    // the largest float
    lowest,     // its negative
    nearLargest, // 3.4e38
    subnormal,
    minusZero,
    count
};

constexpr std::uint8_t rawRate = 255;
constexpr int largestBlock = 4096;

// The rates the first byte picks (an index past the end wraps around).
const std::vector<double>& rateTable();

// The far positions of the extreme step and of reset.
const std::vector<long long>& extremePositions();

struct Outcome
{
    bool ok = true;
    std::string failure; // what went wrong, when not ok
};

// Prepares a fresh engine and runs the script. A block whose output is not finite,
// while every input since the last prepare or reset was finite, ends it with ok false.
// A crash or a block that never returns is for the caller's tools to catch.
Outcome run (const std::uint8_t* data, std::size_t size);

// Writes scripts in that format: the saved inputs and the tests are made with it.
class Script
{
public:
    Script& rate (std::uint8_t tableIndex);
    Script& rawRate (double rate);
    Script& blockSize (int samples);
    Script& parameters (const virelune::Parameters& p);

    struct Block
    {
        int length = 512;
        bool stereoIn = false;
        bool stereoOut = true;
        bool inPlace = false;
        Signal signal = Signal::voice;
        std::uint8_t pitch = 40;  // (60 + 4 x pitch) Hz
        std::uint8_t level = 128; // of full scale
        std::vector<std::pair<int, Special>> specials {};
    };

    Script& play (const Block& block);
    Script& stop (const Block& block);
    Script& jump (long long position, const Block& block);
    Script& extreme (std::uint8_t index, const Block& block);
    Script& loopBack (int samples, const Block& block);
    Script& reset (std::uint8_t extremeIndex);
    Script& prepare (std::uint8_t rateIndex, int blockSize);

    const std::vector<std::uint8_t>& bytes() const noexcept { return data; }

private:
    void byte (std::uint8_t value) { data.push_back (value); }
    void word (std::uint16_t value);
    void wide (std::uint64_t value);
    void block (const Block& b);

    std::vector<std::uint8_t> data;
};

} // namespace enginefuzz
