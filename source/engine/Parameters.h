/*
 * Holds one complete set of settings as plain numbers and flags, with a default for each field.
 * Choices travel as 32-bit integers instead of enum types; the enums only name values.
 */
#pragma once

#include <cstdint>

// The snapshot of every parameter in engine units. Plain C++ so that the engine,
// which knows nothing of the framework, can take it by value.
namespace virelune
{

// Unscoped, so an enumerator can initialise the integer field stereo without a cast.
enum StereoMode : std::int32_t
{
    Mono = 0,
    Pair = 1,
    Spread = 2
};

enum class DriveType : std::int32_t
{
    Overdrive = 0,
    Tube = 1,
    Tape = 2
};

// Single bits, to be combined with a bitwise or; voiceMaskAll sets the low eight and so includes
// both.
inline constexpr std::uint32_t voiceMaskDouble1 = 1;
inline constexpr std::uint32_t voiceMaskDouble2 = 2;
inline constexpr std::uint32_t voiceMaskAll = 255;

struct Parameters
{
    std::int32_t voices = 1;
    float timing = 18.0f;
    float pitch = 8.0f;
    float scoop = 0.4f;
    // A fraction: variationAt clamps it to 0..1 and multiplies by 4 semitones, so 0.15 allows 0.6.
    float formant = 0.15f;
    float dynamics = 1.5f;
    float tone = 0.3f;
    float looseness = 0.5f;
    std::int32_t take = 1;
    float width = 0.8f;
    std::int32_t stereo = StereoMode::Spread;
    float original = 0.0f;
    bool lead = true;
    float doubles = -3.0f;
    bool bypass = false;
    float harmonics = 0.25f;
    float input = 0.0f;
    float output = 0.0f;
    float mix = 1.0f;
    float drive = 0.0f;
    std::int32_t drivetype = 0;
    float eqlow = 3000.0f;
    float eqhigh = 9000.0f;
    float eqgain = 0.0f;
    float lowcut = 20.0f;
    float highcut = 20000.0f;
    float res = 0.71f;
    std::int32_t mic1 = 0;
    std::int32_t mic2 = 0;
    float micdistance = 15.0f;
    float micdrive = 0.35f;
    std::int32_t sourcemic = 0;
    std::uint32_t voiceMask = voiceMaskAll;
    float sib = 0.0f;
    std::int32_t panlaw = 0;
    std::int32_t pairmode = 0;
    float pos1 = 1.0f;
    float pos2 = -1.0f;
    bool monocheck = false;
    float breath = 0.03f;
};

} // namespace virelune
