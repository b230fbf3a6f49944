#pragma once

// The factory presets. Each value is written as the window displays it (percent,
// dB, Hz, cm, ms, cents; a choice by its index); a scope parameter a preset does not
// list goes back to its default when the preset loads.
namespace virelune::presets
{

struct PresetEntry
{
    const char* id = nullptr;
    float value = 0.0f;
};

struct Preset
{
    const char* name = "";
    PresetEntry entries[10] {};
    int count = 0;
};

inline constexpr int numPresets = 6;
inline constexpr int scopeSize = 32;

// Host programs 0 to 5, in this order.
extern const Preset list[numPresets];

// The parameters a preset sets. "take", "input", "output", "lead", "bypass",
// "monocheck" and "learnsec" stay outside: loading a preset never touches them.
extern const char* const scope[scopeSize];

bool inScope (const char* id) noexcept;

// The value that preset `index` (clamped to 0..5) lists for id, or nullptr.
const float* listedValue (int index, const char* id) noexcept;

} // namespace virelune::presets
