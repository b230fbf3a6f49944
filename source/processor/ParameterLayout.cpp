/*
 * Builds the complete parameter list that the processor's value tree is made from. Small helpers
 * each turn a key, a label, a range and a default into one JUCE parameter, together with the
 * functions that convert its value to text and back, and createLayout calls them in the order
 * hosts will see. The choice lists for microphones are read from the engine's tables, so their
 * entries follow those tables.
 */
#include "engine/mic/Models.h"
#include "processor/ParameterIds.h"
#include "processor/ValueText.h"
#include "processor/VireluneProcessor.h"

#include <cmath>

namespace
{
namespace ids = virelune::ids;
namespace text = virelune::valuetext;
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

// Maps the control logarithmically, so equal travel gives equal musical intervals: from 40 to
// 20000 Hz the middle is 40 * sqrt (500), about 894 Hz. The second function is the exact inverse
// of the first, and the third only clamps, so frequencies have no step. Both ends must be above
// zero and differ, or the logarithms and the division fail.
juce::NormalisableRange<float> freqRange (float min, float max)
{
    return { min, max,
             [] (float start, float end, float p) { return start * std::pow (end / start, p); },
             [] (float start, float end, float v) { return std::log (v / start) / std::log (end / start); },
             [] (float start, float end, float v) { return juce::jlimit (start, end, v); } };
}

juce::NormalisableRange<float> linear (float start, float end, float step)
{
    return { start, end, step };
}

// A skew above 1 gives more of the travel to the upper part of the range, one below 1 to the lower
// part.
juce::NormalisableRange<float> skewed (float start, float end, float step, float skew)
{
    return { start, end, step, skew };
}

// The step is what the value snaps to, while decimals reach only the text: Dynamics moves in steps
// of 0.01 dB but asks for one decimal. The hint is JUCE's version hint, by which Audio Unit builds
// order parameters; one added after a release needs a higher hint, so that those before it keep
// their places.
void addFloat (Layout& layout, const char* id, const char* name, juce::NormalisableRange<float> range,
               float defaultValue, const char* unit, int decimals, int hint = 1)
{
    // Copied into a string because the text functions below keep it for as long as the parameter
    // lives.
    const juce::String unitLabel (unit);
    const float floor = range.start;
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withLabel (unitLabel)
                          .withStringFromValueFunction ([unitLabel, decimals] (float v, int) { return text::unitText (v, decimals, unitLabel); })
                          .withValueFromStringFunction ([floor, defaultValue] (const juce::String& s) { return text::parseUnitText (s, floor, defaultValue); });
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, hint }, name, range, defaultValue, attributes));
}

void addFrequency (Layout& layout, const char* id, const char* name, float min, float max, float defaultValue,
                   bool offAtLow, bool offAtHigh)
{
    // Both text functions get the same two flags, so an end of the range that is written as off
    // can be read back as off. The captures are by value because the functions outlive this call.
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withLabel ("Hz")
                          .withStringFromValueFunction ([offAtLow, offAtHigh] (float v, int) { return text::frequencyText (v, offAtLow, offAtHigh); })
                          .withValueFromStringFunction ([=] (const juce::String& s) { return text::parseFrequencyText (s, min, max, offAtLow, offAtHigh, defaultValue); });
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, freqRange (min, max), defaultValue, attributes));
}

// The default is an index from zero, and the saved value is an index too: reordering the items, or
// inserting one before the end, changes what existing sessions select.
void addChoice (Layout& layout, const char* id, const char* name, const juce::StringArray& items, int defaultIndex, int hint = 1)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, hint }, name, items, defaultIndex));
}

void addSwitch (Layout& layout, const char* id, const char* name, bool defaultValue, int hint = 1)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, hint }, name, defaultValue));
}

// A model's place in the engine's table becomes its choice index, so the table's order is part of
// the saved state.
juce::StringArray modelNames()
{
    juce::StringArray names;
    for (const auto& model : virelune::mic::models)
        names.add (model.name);
    return names;
}

juce::StringArray sourceNames()
{
    juce::StringArray names;
    for (const auto& source : virelune::mic::sources)
        names.add (source.name);
    return names;
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout VireluneProcessor::createLayout()
{
    // Puts the middle of the travel at -12 dB: 0.5^(1 / 2.1766) is about 0.727, and 0.727 of the
    // 66 dB range above -60 is 48.
    constexpr float levelSkew = 2.1766026f;
    Layout layout;

    addChoice (layout, ids::voices, "Doubles", { "1", "2" }, 1);
    addFloat (layout, ids::timing, "Timing", linear (0.0f, 80.0f, 0.1f), 18.0f, "ms", 1);
    addFloat (layout, ids::pitch, "Pitch", linear (0.0f, 100.0f, 0.1f), 8.0f, "ct", 1);
    addFloat (layout, ids::formant, "Formant", linear (0.0f, 100.0f, 0.1f), 15.0f, "%", 0);
    addFloat (layout, ids::scoop, "Scoop", linear (0.0f, 100.0f, 0.1f), 40.0f, "%", 0);
    addFloat (layout, ids::dynamics, "Dynamics", linear (0.0f, 6.0f, 0.01f), 1.5f, "dB", 1);
    addFloat (layout, ids::tone, "Tone", linear (0.0f, 100.0f, 0.1f), 0.0f, "%", 0);
    addFloat (layout, ids::looseness, "Looseness", linear (0.0f, 100.0f, 0.1f), 50.0f, "%", 0);
    // Whole numbers with both ends included, so there are twelve takes.
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { ids::take, 1 }, "Take", 1, 12, 1));
    addFloat (layout, ids::width, "Width", linear (0.0f, 100.0f, 0.1f), 80.0f, "%", 0);
    addChoice (layout, ids::stereo, "Stereo", { "Mono", "Pair", "Spread" }, 2);
    addFloat (layout, ids::original, "Lead Level", skewed (-60.0f, 6.0f, 0.01f, levelSkew), 0.0f, "dB", 1);
    addFloat (layout, ids::doubles, "Doubles Level", skewed (-60.0f, 6.0f, 0.01f, levelSkew), -3.0f, "dB", 1);
    addFloat (layout, ids::harmonics, "Harmonics", linear (0.0f, 100.0f, 0.1f), 25.0f, "%", 0);
    addFloat (layout, ids::input, "Input", linear (-24.0f, 24.0f, 0.01f), 0.0f, "dB", 1);
    addFloat (layout, ids::output, "Output", linear (-24.0f, 24.0f, 0.01f), 0.0f, "dB", 1);
    addFloat (layout, ids::mix, "Blend", linear (0.0f, 100.0f, 0.1f), 100.0f, "%", 0);
    addFrequency (layout, ids::eqlow, "EQ Low", 40.0f, 20000.0f, 3000.0f, false, false);
    addFrequency (layout, ids::eqhigh, "EQ High", 40.0f, 20000.0f, 9000.0f, false, false);
    addFloat (layout, ids::eqgain, "EQ Gain", linear (-12.0f, 12.0f, 0.01f), 0.0f, "dB", 1);
    // The two cuts rest at opposite ends of their ranges, 20 Hz here and 20000 Hz below, and each
    // flags just that end as off.
    addFrequency (layout, ids::lowcut, "Low Cut", 20.0f, 1000.0f, 20.0f, true, false);
    addFrequency (layout, ids::highcut, "High Cut", 1000.0f, 20000.0f, 20000.0f, false, true);
    // This skew favours low values: the middle of the travel is about 1.2, not the 2.25 of a
    // linear range.
    addFloat (layout, ids::res, "Resonance", skewed (0.5f, 4.0f, 0.01f, 0.43067658f), 0.71f, "", 2);
    addFloat (layout, ids::drive, "Drive", linear (0.0f, 100.0f, 0.1f), 0.0f, "%", 0);
    addChoice (layout, ids::drivetype, "Drive Type", { "Overdrive", "Tube", "Tape" }, 0);
    addSwitch (layout, ids::lead, "Lead On", true);
    addSwitch (layout, ids::bypass, "Bypass", false);
    addChoice (layout, ids::mic1, "Mic Double 1", modelNames(), 0, 2);
    addChoice (layout, ids::mic2, "Mic Double 2", modelNames(), 0, 2);

    // Built without addFloat because its text comes from centimetreText. The parser's 2.0 and 15.0
    // repeat the range's start and the default, so they must change along with them. The middle of
    // the travel is about 11 cm.
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { ids::micdistance, 2 }, "Mic Distance", skewed (2.0f, 60.0f, 0.1f, 0.37100577f), 15.0f,
        juce::AudioParameterFloatAttributes()
            .withLabel ("cm")
            .withStringFromValueFunction ([] (float v, int) { return text::centimetreText (v); })
            .withValueFromStringFunction ([] (const juce::String& s) { return text::parseUnitText (s, 2.0f, 15.0f); })));

    addFloat (layout, ids::micdrive, "Mic Drive", linear (0.0f, 100.0f, 0.1f), 35.0f, "%", 0);
    addChoice (layout, ids::sourcemic, "Source Mic", sourceNames(), 0, 2);
    addFloat (layout, ids::sib, "S (Sibilants)", linear (0.0f, 12.0f, 0.1f), 3.0f, "dB", 1);
    addChoice (layout, ids::panlaw, "Pan Law", { "-3 dB", "-4.5 dB", "-6 dB" }, 0, 3);
    addChoice (layout, ids::pairmode, "Pair Mode", { "Lead L / doubles R", "Lead centre" }, 0, 3);
    // The defaults place the two doubles at opposite ends, 100 and 0.
    addFloat (layout, ids::pos1, "Position Double 1", linear (0.0f, 100.0f, 0.1f), 100.0f, "%", 0);
    addFloat (layout, ids::pos2, "Position Double 2", linear (0.0f, 100.0f, 0.1f), 0.0f, "%", 0);
    addSwitch (layout, ids::monocheck, "Mono Check", false, 3);
    // Index 1 selects 20 s; the items are labels, so code that needs the seconds must translate
    // the index.
    addChoice (layout, ids::learnsec, "Learn Time", { "10 s", "20 s", "30 s", "60 s" }, 1, 3);

    return layout;
}
