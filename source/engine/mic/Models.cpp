/*
 * Holds the constant tables of microphone models and source corrections, with lookups that fall
 * back to row 0. A row's position is its index everywhere, so reordering rows changes what a
 * stored index selects.
 */
#include "engine/mic/Models.h"

namespace virelune::mic
{

namespace
{
// These must keep the numbers of designBand's cases.
constexpr std::int32_t lowShelf = 0, highShelf = 1, peaking = 2, highPass = 3, lowPass = 4;
}

// bandCount must equal the bands filled in, as loops stop there and skip the empty {} entries. A
// row with a shape other than 0 needs a non-zero drive, because the shaper divides by it.
const Model models[modelCount] = {
    { "OFF", 0, {}, 1.0, 0, 0.0, 0.0, 0.0, 0.0 },
    { "TUBE 47", 5,
      { { lowShelf, 200.0, 1.5, 0.7 }, { peaking, 900.0, -1.0, 1.0 }, { peaking, 5500.0, 2.5, 0.9 },
        { peaking, 9000.0, 1.5, 1.2 }, { lowPass, 15000.0, 0.0, 0.6 } },
      1.0, 1, 0.45, 0.3, 3.0, 0.0 },
    { "FET 87", 4,
      { { highPass, 30.0, 0.0, 0.7 }, { peaking, 3500.0, -1.0, 1.5 }, { peaking, 8000.0, 3.0, 1.0 },
        { lowPass, 16000.0, 0.0, 0.7 }, {} },
      1.0, 2, 0.33, 0.0, 0.0, 0.0 },
    { "VINTAGE 12", 4,
      { { lowShelf, 120.0, 1.0, 0.7 }, { peaking, 2500.0, -1.5, 1.0 }, { peaking, 11000.0, 3.5, 0.8 },
        { lowPass, 18000.0, 0.0, 0.7 }, {} },
      0.9, 1, 0.44, 0.2, 0.0, 0.0 },
    { "DYN 7B", 4,
      { { highPass, 70.0, 0.0, 0.6 }, { peaking, 250.0, 1.0, 0.8 }, { peaking, 4500.0, 2.5, 1.0 },
        { lowPass, 11000.0, 0.0, 0.7 }, {} },
      1.3, 2, 0.42, 0.0, 0.0, 1.5 },
};

const Source sources[sourceCount] = {
    { "NEUTRAL", 0, {} },
    { "DYNAMIC", 3, { { peaking, 5000.0, -2.0, 1.0 }, { highShelf, 10000.0, 1.5, 0.7 }, { lowShelf, 100.0, 1.0, 0.7 } } },
    { "CONDENSER", 1, { { peaking, 7000.0, -1.5, 0.8 }, {}, {} } },
};

// The reference points into the static table, so it stays valid.
const Model& modelAt (int index) noexcept
{
    return (index >= 0 && index < modelCount) ? models[index] : models[0];
}

const Source& sourceAt (int index) noexcept
{
    return (index >= 0 && index < sourceCount) ? sources[index] : sources[0];
}

} // namespace virelune::mic
