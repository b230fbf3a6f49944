/*
 * Holds the constant data behind the editor's controls: one row per knob, one per switch, the
 * order in which knobs are set up, and the help texts of the remaining buttons and displays.
 * Nothing is computed here. Rows tie a parameter id to flags, labels and a help text, so the
 * wording and the id of a control change in one place. Ranges, preset names and screen names
 * inside the texts are typed by hand, and have to be kept in step with the parameters and with one
 * another.
 */
#include "editor/ControlTables.h"

#include "processor/ParameterIds.h"

namespace controls
{
namespace ids = virelune::ids;
using namespace editorlayout;

// The array has a fixed size: a row too many does not compile, but a row too few compiles and
// leaves an empty row at the end. Two rows carry ids::pos1, because the position of double 1 has a
// knob in the Tweaking panel and another outside it. An id therefore does not identify a row, and
// a search by id would stop at the first of the two. Adjacent string literals join with nothing
// between them, so a text that continues on the next line needs its space before the closing
// quote.
const KnobRow knobs[numKnobs] = {
    { ids::timing, true, 0.0, false, false,
      "How far each syllable of the double can arrive early or late (up to 80 ms) - its pitch is not affected" },
    { ids::pitch, true, 20.0, false, false,
      "Pitch drift of the double around the lead (up to 100 cents = one semitone). Beyond about 20 cents the double "
      "becomes deliberately dissonant (sensitive setting)" },
    { ids::formant, true, 60.0, false, false,
      "Another mouth shape: shifts the vocal formants of each double (up to about 4 semitones at 100 %). At the "
      "extremes the double becomes another voice (sensitive setting)" },
    { ids::scoop, false, 0.0, true, false,
      "Note attacks: each double enters every note slightly differently (scoops, overshoots)" },
    { ids::dynamics, false, 0.0, true, false, "Level variations from phrase to phrase (dB)" },
    { ids::tone, false, 0.0, true, false,
      "Timbre difference, as if sung at another distance from the mic. 0 = neutral (the WARM DOUBLE preset sets 30 %)" },
    { ids::looseness, false, 0.0, false, false,
      "How fast the differences evolve: low = steady singer, high = loose performance" },
    { ids::harmonics, false, 0.0, true, false,
      "Natural irregularity of the doubles: timing and level errors of every vocal pulse (up to 1 % of a period and "
      "0.5 dB, the size of a real voice), a little breath, and a slow decorrelation of the highs between the doubles, "
      "the lead and the two channels. LEARN gives it the jitter of your singer; beyond that value it makes the voice "
      "rougher (sensitive setting)" },
    { ids::sib, false, 0.0, true, false,
      "S: attenuates the unvoiced sounds (s, ch, breath) of the DOUBLES only, 0 to 12 dB; the lead voice is never "
      "touched. LEARN sets it so that the sibilants of voice + doubles stay within 1 dB of the voice alone. Too much "
      "makes the doubles lisp (sensitive setting)" },
    { ids::width, false, 0.0, false, false, "Stereo spread of the doubles" },
    { ids::pos1, false, 0.0, true, true,
      "SPREAD mode: position of double 1, L 100 = hard left, C = centre, R 100 = hard right (scaled by Width)" },
    { ids::pos2, false, 0.0, true, true,
      "SPREAD mode: position of double 2 (only with two doubles), L 100 = hard left, R 100 = hard right (scaled by "
      "Width)" },
    { ids::pos1, false, 0.0, false, true,
      "Position of the double (Doubles = 1): L 100 = hard left, C = centre, R 100 = hard right (scaled by Width). "
      "SPREAD mode. Also in the Tweaking panel (Position Double 1)" },
    { ids::eqlow, false, 0.0, true, false,
      "Lower edge of the EQ band of the doubles (also draggable in the EQ tab of the screen)" },
    { ids::eqhigh, false, 0.0, true, false,
      "Upper edge of the EQ band of the doubles (also draggable in the EQ tab of the screen)" },
    { ids::eqgain, false, 0.0, true, false,
      "Boost or cut applied to the doubles inside the band (also draggable in the EQ tab of the screen)" },
    { ids::lowcut, false, 0.0, true, false, "Low cut (12 dB/oct) on the doubles: Off at the minimum" },
    { ids::highcut, false, 0.0, true, false, "High cut (12 dB/oct) on the doubles: Off at the maximum" },
    { ids::res, false, 0.0, true, false,
      "Resonance of both filters: 0.7 = neutral, higher = a peak at the cut-off frequency. Greyed out while Low Cut "
      "and High Cut are both Off: it has nothing to act on" },
    { ids::drive, false, 70.0, true, false,
      "Harmonic drive on the doubles: adds analogue-style harmonics (0 = off). The level is compensated. Non-linear "
      "colouring (sensitive setting)" },
    { ids::micdistance, false, 0.0, true, false,
      "Singer-to-microphone distance, 2 to 60 cm: the closer, the stronger the bass boost (proximity effect). 15 cm "
      "is neutral. Applies to the doubles that have a microphone model" },
    { ids::micdrive, false, 70.0, true, false,
      "Saturation of the microphone models (tube, transformer, preamp): 0 = clean. The level of each model is "
      "compensated (sensitive setting)" },
    { ids::input, false, 0.0, true, false, "Input gain, applied before the processing (ignored in bypass)" },
    { ids::output, false, 0.0, false, false, "Output gain, before the safety limiter (ignored in bypass)" },
    { ids::original, false, 0.0, true, false, "Level of the original lead vocal, at any Blend" },
    { ids::doubles, false, 0.0, true, false,
      "Level of the doubles, inside the processed path (Blend sets how much of them is added to the mix)" },
    { ids::mix, false, 0.0, false, false,
      "BLEND = amount of doubles added to the lead voice (not a dry/wet balance): the lead keeps its own level, set "
      "with Lead Level, whatever Blend is. EXPORT use: Blend and Lead have no effect on the exported files, which "
      "contain the doubles alone (sensitive setting: it changes how the plugin is used)" },
};

// The number after the labels is how many there are, and has to change with them: 2 for voices, 5
// for the microphone models. Labels are plain text and their index is not their value: in the
// learn time row index 3 is "60", not 40. The rows of mic1 and mic2 repeat the same five labels in
// the same order, so a model added to one belongs in the other too. The pan law text follows from
// the centre gains: at -6 dB each channel gets about 0.5 and the mono sum stays 1, while at -3 dB
// each gets about 0.707, the power stays 1 and the mono sum rises by 3 dB.
const SwitchRow switches[numSwitches] = {
    { ids::voices, { "1", "2" }, 2, false, false, "Number of doubles generated" },
    { ids::stereo, { "MONO", "PAIR", "SPREAD" }, 3, false, false,
      "MONO: everything centred - PAIR: lead left, doubles right (or see PAIR MODE in the Tweaking panel) - SPREAD: "
      "lead centred, doubles around" },
    { ids::panlaw, { "-3", "-4.5", "-6" }, 3, false, true,
      "Pan law = level of a centred source relative to a hard-panned one. -3 dB: constant power, the level stays the "
      "same wherever the doubles sit (default). -4.5 dB: compromise. -6 dB: constant amplitude, the mono sum never "
      "changes" },
    { ids::pairmode, { "L/R", "CTR" }, 2, false, true,
      "PAIR mode. L/R: the lead goes to the left and the doubles to the right. CTR: the lead stays in the centre and "
      "the doubles go to one side. Greyed out while Stereo is SPREAD: it has no effect there" },
    { ids::drivetype, { "OD", "TUBE", "TAPE" }, 3, true, true,
      "Drive model - OD: overdrive pedal (odd harmonics, mid bite) - TUBE: pre-amp tube stage (2nd + 3rd harmonics, "
      "warm) - TAPE: soft-knee tape saturation (smooth, darker)" },
    { ids::mic1, { "OFF", "47", "87", "12", "7B" }, 5, false, true,
      "Microphone model of double 1. OFF: untouched (the same sound as Virelune 1.2) - 47: warm tube condenser, full "
      "mids, soft presence - 87: clean and precise, presence around 8 kHz - 12: airy, silky top - 7B: tight dynamic "
      "mic with a strong proximity effect. The names describe a sound: they are interpretations, not copies of real "
      "microphones" },
    { ids::mic2, { "OFF", "47", "87", "12", "7B" }, 5, false, true,
      "Microphone model of double 2 (greyed out while only one double is generated). Using another model than double "
      "1 gives the doubles a recording-session difference" },
    { ids::sourcemic, { "NEUTRAL", "DYN", "COND" }, 3, false, true,
      "Microphone that recorded the original voice: removes part of its colour before the models are applied. "
      "NEUTRAL: no correction - DYN: stage dynamic mic - COND: large-diaphragm condenser" },
    { ids::learnsec, { "10", "20", "30", "60" }, 4, false, true,
      "How long LEARN listens to the playing voice, in seconds. If a capture exists in the TAKES tab (REC), the whole "
      "capture is used instead" },
};

// This is not the row order of the knobs table: here the two knobs for the position of double 1
// come together, before position2Knob, while the table has the pos2 row between its two pos1 rows.
// Each knob is listed once. The compiler checks neither that nor completeness: a forgotten entry
// leaves a zero-valued Knob at the end, and a repeated one goes unnoticed. A new knob needs an
// entry here as well as a row in the table.
const Knob setupOrder[numKnobs] = {
    timingKnob, pitchKnob, formantKnob, scoopKnob, dynamicsKnob, toneKnob, loosenessKnob, harmonicsKnob, sibKnob,
    widthKnob, tweakPositionKnob, mainPositionKnob, position2Knob, eqLowKnob, eqHighKnob, eqGainKnob, lowCutKnob,
    highCutKnob, resKnob, driveKnob, micDistanceKnob, micDriveKnob, inputKnob, outputKnob, originalKnob, doublesKnob,
    mixKnob,
};

} // namespace controls

namespace tooltips
{
// A const at namespace scope is private to its source file unless it was first declared extern, so
// a new text here also needs an extern declaration in the header to be used elsewhere. These
// pointers are constant-initialised, so they are valid even while other static objects are being
// built. The duration and the priority of the REC capture are also described in the learn time row
// of the switches.
const char* const learnButton =
    "LEARN: listens to the playing lead voice (duration in the Tweaking panel, or the REC capture), measures it, sets "
    "Harmonics, S and Dynamics and checks the result. The values are saved with the project. Press again while it "
    "listens to cancel";
const char* const monoButton =
    "MONO CHECK: listen to L + R, to check that the thickening neither disappears nor hollows out in mono. Only for "
    "listening: switch it off for the final bounce";
const char* const leadButton =
    "LEAD: lit = the original lead voice is in the mix; off = doubles only (e.g. to hear them or to bounce them on "
    "their own)";
const char* const compactButton =
    "COMPACT: hides the graphic band and keeps every control, to leave the tracks of your project visible behind the "
    "window";
const char* const bypassButton = "Bypass (latency compensated)";
const char* const takeDisplay =
    "Take number: each take is a different, reproducible second performance (wheel or drag to change; in the TAKES "
    "screen click a thumbnail)";
// The preset names and the Tone figure are plain text. The 30 % of WARM DOUBLE is also given in
// the help of the Tone knob, so a change to that preset touches both places. The list of settings
// that a preset leaves alone has to follow what choosing a preset really does.
const char* const presetBar =
    "Factory preset: WIDE DOUBLE is the state of a new instance; WARM DOUBLE adds Tone 30 %; TIGHT, CHOIR, SLAP and "
    "AIRY are starting points. Choosing one sets every sound setting of the plugin (not Input, Output, Take, Bypass, "
    "Lead, Mono Check nor Learn Time). Right click or double click on a knob goes back to its value in the preset";
// The section titles are copied by hand. Other texts send the user to the Tweaking panel by name,
// among them those of LEARN, Stereo and the main position knob, so renaming it means editing them
// too.
const char* const tweakTab =
    "Fine controls: Double Character, Image Detail, EQ & Filters, Drive, Mic Locker, Levels & Misc. The number counts "
    "the settings of the panel that differ from the current preset, even while the panel is closed";
// The EQ knobs refer to the EQ tab, and the learn time switch to the TAKES tab, by these names.
// The count of 12 takes is typed here as well.
const char* const screenTabs =
    "SCOPE: melody, deviations and timing - TAKES: compare the 12 takes, capture and export them - EQ: spectrum and "
    "band of the doubles - LEARN: what was measured on your voice";
const char* const sizeBox =
    "Interface size. FIT SCREEN picks the largest size that fits on this screen. The size is remembered on this "
    "computer. You can also drag the bottom-right corner";
} // namespace tooltips
