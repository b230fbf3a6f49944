/*
 * Holds the preset table and the list of parameters a preset covers, with two lookups that search
 * them by comparing id text. A preset lists only some values, so listedValue answers nullptr for
 * the rest and the caller takes the parameter's default. Both tables are constant, so lookups need
 * no lock.
 */
#include "processor/Presets.h"

#include "processor/ParameterIds.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace virelune::presets
{
namespace
{
namespace ids = virelune::ids;

bool sameId (const char* a, const char* b) noexcept
{
    // The null tests come first because strcmp must not be given a null pointer.
    return a != nullptr && b != nullptr && std::strcmp (a, b) == 0;
}
} // namespace

// The last number of a row is how many entries it has; listedValue stops there, so an entry added
// without raising it is not found.
const Preset list[numPresets] = {
    { "WIDE DOUBLE", {}, 0 },
    { "WARM DOUBLE", { { ids::tone, 30.0f } }, 1 },
    { "TIGHT",
      { { ids::voices, 0.0f }, { ids::timing, 9.0f }, { ids::pitch, 5.0f }, { ids::formant, 8.0f },
        { ids::looseness, 40.0f }, { ids::width, 45.0f }, { ids::mix, 70.0f }, { ids::pos1, 50.0f } },
      8 },
    { "CHOIR",
      { { ids::timing, 32.0f }, { ids::pitch, 18.0f }, { ids::formant, 28.0f }, { ids::looseness, 70.0f },
        { ids::width, 100.0f } },
      5 },
    { "SLAP",
      { { ids::voices, 0.0f }, { ids::timing, 45.0f }, { ids::pitch, 18.0f }, { ids::formant, 12.0f },
        { ids::looseness, 75.0f }, { ids::width, 100.0f }, { ids::stereo, 1.0f }, { ids::pairmode, 0.0f },
        { ids::doubles, 0.0f } },
      9 },
    { "AIRY",
      { { ids::timing, 22.0f }, { ids::pitch, 9.0f }, { ids::formant, 18.0f }, { ids::looseness, 55.0f },
        { ids::width, 85.0f }, { ids::mic1, 1.0f }, { ids::micdistance, 25.0f }, { ids::micdrive, 20.0f } },
      8 },
};

const char* const scope[scopeSize] = {
    ids::voices, ids::timing, ids::pitch, ids::formant, ids::looseness, ids::mix, ids::stereo, ids::width,
    ids::scoop, ids::dynamics, ids::harmonics, ids::tone, ids::sib, ids::pairmode, ids::panlaw, ids::pos1,
    ids::pos2, ids::eqlow, ids::eqhigh, ids::eqgain, ids::lowcut, ids::highcut, ids::res, ids::drive,
    ids::drivetype, ids::mic1, ids::mic2, ids::micdistance, ids::micdrive, ids::sourcemic, ids::original, ids::doubles
};

bool inScope (const char* id) noexcept
{
    return std::any_of (std::begin (scope), std::end (scope), [id] (const char* s) { return sameId (s, id); });
}

const float* listedValue (int index, const char* id) noexcept
{
    // An index of 9 reads the last preset and -1 the first.
    const auto& preset = list[std::clamp (index, 0, numPresets - 1)];
    // Keeps the loop inside the ten entries, whatever count a row gives. The returned pointer
    // leads into the constant table, so it stays valid.
    const int count = std::clamp (preset.count, 0, 10);
    for (int i = 0; i < count; ++i)
        if (sameId (preset.entries[i].id, id))
            return &preset.entries[i].value;
    return nullptr;
}

} // namespace virelune::presets
