/*
 * Defines each parameter's key once as a string constant, then gathers the same constants in one
 * array with its length, so that code can name a single parameter or walk through them all.
 * createLayout adds its parameters in the order of that array, so a new parameter needs a
 * constant, a place in the array, a higher count and a matching entry there.
 */
#pragma once

// Parameter IDs: the stable keys of automation, saved state, presets and the editor.
// Never change one once released.
namespace virelune::ids
{
inline constexpr const char* voices = "voices";
inline constexpr const char* timing = "timing";
inline constexpr const char* pitch = "pitch";
inline constexpr const char* formant = "formant";
inline constexpr const char* scoop = "scoop";
inline constexpr const char* dynamics = "dynamics";
inline constexpr const char* tone = "tone";
inline constexpr const char* looseness = "looseness";
inline constexpr const char* take = "take";
inline constexpr const char* width = "width";
inline constexpr const char* stereo = "stereo";
// The level shown as Lead Level; the on/off switch for the lead is a parameter of its own, under
// the key lead.
inline constexpr const char* original = "original";
inline constexpr const char* doubles = "doubles";
inline constexpr const char* harmonics = "harmonics";
inline constexpr const char* input = "input";
inline constexpr const char* output = "output";
// Shown to the user as Blend, so the label and the key differ.
inline constexpr const char* mix = "mix";
inline constexpr const char* eqlow = "eqlow";
inline constexpr const char* eqhigh = "eqhigh";
inline constexpr const char* eqgain = "eqgain";
inline constexpr const char* lowcut = "lowcut";
inline constexpr const char* highcut = "highcut";
inline constexpr const char* res = "res";
inline constexpr const char* drive = "drive";
inline constexpr const char* drivetype = "drivetype";
inline constexpr const char* lead = "lead";
inline constexpr const char* bypass = "bypass";
inline constexpr const char* mic1 = "mic1";
inline constexpr const char* mic2 = "mic2";
inline constexpr const char* micdistance = "micdistance";
inline constexpr const char* micdrive = "micdrive";
inline constexpr const char* sourcemic = "sourcemic";
inline constexpr const char* sib = "sib";
inline constexpr const char* panlaw = "panlaw";
inline constexpr const char* pairmode = "pairmode";
inline constexpr const char* pos1 = "pos1";
inline constexpr const char* pos2 = "pos2";
inline constexpr const char* monocheck = "monocheck";
inline constexpr const char* learnsec = "learnsec";

// Must equal the number of entries below: a larger count would leave null pointers at the array's
// end, and a smaller one does not compile.
inline constexpr int count = 39;

// Layout order, the order hosts list the parameters in.
inline constexpr const char* all[count] = {
    voices, timing, pitch, formant, scoop, dynamics, tone, looseness, take, width,
    stereo, original, doubles, harmonics, input, output, mix, eqlow, eqhigh, eqgain,
    lowcut, highcut, res, drive, drivetype, lead, bypass, mic1, mic2, micdistance,
    micdrive, sourcemic, sib, panlaw, pairmode, pos1, pos2, monocheck, learnsec
};
} // namespace virelune::ids
