#pragma once

#include "engine/mic/Filters.h"

#include <cstdint>

// The table of microphone models a double can be heard through, and the correction
// curves that take the colour of the lead's own microphone back out. The processor
// builds the "mic1", "mic2" and "sourcemic" choice lists from the `name` fields here,
// so a choice's index is always the engine's index into these tables.
namespace virelune::mic
{

struct Model
{
    const char* name = "";
    std::int32_t bandCount = 0;
    Band bands[5] {};
    double proximity = 1.0;
    std::int32_t shape = 0; // 0 none, 1 biased tanh, 2 symmetric tanh
    double drive = 0.0;
    double bias = 0.0;
    double sag = 0.0;
    double compress = 0.0;
};

struct Source
{
    const char* name = "";
    std::int32_t bandCount = 0;
    Band bands[3] {};
};

inline constexpr int modelCount = 5;
inline constexpr int sourceCount = 3;

extern const Model models[modelCount];
extern const Source sources[sourceCount];

// Index-checked access: a bad index gives row 0 ("OFF" / "NEUTRAL").
const Model& modelAt (int index) noexcept;
const Source& sourceAt (int index) noexcept;

} // namespace virelune::mic
