// The 39 parameters: layout, texts that parse back, and the engine snapshot.
#include "plugin_support/ParameterAccess.h"
#include "plugin_support/ProcessorFixture.h"
#include "processor/ParameterIds.h"
#include "processor/ValueText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
namespace ids = virelune::ids;

// The reference points into the processor's own parameter state, so it must not outlive p. The
// check is an EXPECT because googletest's ASSERT macros return without a value and cannot be used
// in a function that returns one.
juce::RangedAudioParameter& parameter (VireluneProcessor& p, const char* id)
{
    auto* found = p.apvts.getParameter (id);
    EXPECT_NE (found, nullptr) << id;
    return *found;
}

// One expected parameter. A row's place in the table is its parameter index, and defaultText is
// the display text of a new processor, not a raw value. The hint is the version hint JUCE keeps
// with the parameter ID.
struct LayoutRow
{
    const char* id;
    const char* name;
    const char* defaultText;
    int hint;
};

// Order counts as much as content here: the processor's parameter list, this table and ids::all
// are walked with one index, so inserting a parameter in the middle of just one of them fails from
// that row on.
TEST (ParameterLayout, ThirtyNineParametersInLayoutOrder)
{
    const LayoutRow rows[] = {
        { "voices", "Doubles", "2", 1 }, { "timing", "Timing", "18.0 ms", 1 }, { "pitch", "Pitch", "8.0 ct", 1 },
        { "formant", "Formant", "15 %", 1 }, { "scoop", "Scoop", "40 %", 1 }, { "dynamics", "Dynamics", "1.5 dB", 1 },
        { "tone", "Tone", "0 %", 1 }, { "looseness", "Looseness", "50 %", 1 }, { "take", "Take", "1", 1 },
        { "width", "Width", "80 %", 1 }, { "stereo", "Stereo", "Spread", 1 }, { "original", "Lead Level", "0.0 dB", 1 },
        { "doubles", "Doubles Level", "-3.0 dB", 1 }, { "harmonics", "Harmonics", "25 %", 1 },
        { "input", "Input", "0.0 dB", 1 }, { "output", "Output", "0.0 dB", 1 }, { "mix", "Blend", "100 %", 1 },
        { "eqlow", "EQ Low", "3.00 kHz", 1 }, { "eqhigh", "EQ High", "9.00 kHz", 1 }, { "eqgain", "EQ Gain", "0.0 dB", 1 },
        { "lowcut", "Low Cut", "Off", 1 }, { "highcut", "High Cut", "Off", 1 }, { "res", "Resonance", "0.71", 1 },
        { "drive", "Drive", "0 %", 1 }, { "drivetype", "Drive Type", "Overdrive", 1 }, { "lead", "Lead On", "On", 1 },
        { "bypass", "Bypass", "Off", 1 }, { "mic1", "Mic Double 1", "OFF", 2 }, { "mic2", "Mic Double 2", "OFF", 2 },
        { "micdistance", "Mic Distance", "15.0 cm", 2 }, { "micdrive", "Mic Drive", "35 %", 1 },
        { "sourcemic", "Source Mic", "NEUTRAL", 2 }, { "sib", "S (Sibilants)", "3.0 dB", 1 },
        { "panlaw", "Pan Law", "-3 dB", 3 }, { "pairmode", "Pair Mode", "Lead L / doubles R", 3 },
        { "pos1", "Position Double 1", "100 %", 1 }, { "pos2", "Position Double 2", "0 %", 1 },
        { "monocheck", "Mono Check", "Off", 3 }, { "learnsec", "Learn Time", "20 s", 3 },
    };

    VireluneProcessor processor;
    const auto& all = processor.getParameters();
    // Stops the test on a wrong count, since the loop below uses 39 as the bound for the table,
    // the parameter list and ids::all alike.
    ASSERT_EQ (all.size(), 39);

    for (int i = 0; i < 39; ++i)
    {
        // getParameters hands out base-class pointers, and the parameter ID can be read only
        // through the derived type.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (all[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), rows[i].id) << i;
        EXPECT_EQ (p->getName (100), rows[i].name) << rows[i].id;
        // Nothing has been set on this processor, so the current text is the text of the default.
        EXPECT_EQ (p->getCurrentValueAsText(), rows[i].defaultText) << rows[i].id;
        EXPECT_EQ (p->getVersionHint(), rows[i].hint) << rows[i].id;
        // Compares characters, not pointers, because the two IDs are separate string literals.
        EXPECT_STREQ (ids::all[i], rows[i].id);
    }
}

// Normalised 0.5 is the middle of a knob's travel. For the lead level it must give -12 dB, so the
// lower half of the travel covers the 48 dB from -60 up to -12.
TEST (ParameterLayout, SkewsPutTheNamedValueAtMidTravel)
{
    VireluneProcessor processor;
    EXPECT_NEAR (parameter (processor, ids::original).convertFrom0to1 (0.5f), -12.0f, 0.01f);
    EXPECT_NEAR (parameter (processor, ids::res).convertFrom0to1 (0.5f), 1.2f, 0.01f);
    EXPECT_NEAR (parameter (processor, ids::micdistance).convertFrom0to1 (0.5f), 10.95f, 0.1f);
    // The geometric mean of 40 and 20000, about 894 Hz: equal steps of travel are equal frequency
    // ratios. A linear range would have its middle near 10 kHz.
    EXPECT_NEAR (parameter (processor, ids::eqlow).convertFrom0to1 (0.5f), std::sqrt (40.0f * 20000.0f), 0.5f);
}

// A round trip in three stages: value is shown as text, and text is read back as typed. The last
// differs from value wherever the text rounds or names a range end, as 21 Hz on the low cut shows
// "Off" and reads back as 20.
struct TextCase
{
    const char* id;
    float value;
    const char* text;
    float typed; // what the text reads as when typed back
};

// Each text a parameter shows, typed back into a host's generic editor, reads as the
// value it names and shows the same text again.
TEST (ParameterText, ShownTextsParseBack)
{
    // Choice parameters use the index as their value: stereo 1 is "Pair" and learnsec 3 is "60 s".
    // Frequencies from 1 kHz show two decimals below 10 kHz and one from there on, which is why
    // 9999 and 10000 have different texts.
    const TextCase cases[] = {
        { "lowcut", 20.0f, "Off", 20.0f },             { "lowcut", 21.0f, "Off", 20.0f },
        { "lowcut", 22.0f, "22 Hz", 22.0f },           { "lowcut", 440.4f, "440 Hz", 440.0f },
        { "lowcut", 441.6f, "442 Hz", 442.0f },        { "highcut", 19500.0f, "Off", 20000.0f },
        { "highcut", 18900.0f, "18.9 kHz", 18900.0f }, { "highcut", 12500.0f, "12.5 kHz", 12500.0f },
        { "eqlow", 9999.0f, "10.00 kHz", 10000.0f },   { "eqlow", 10000.0f, "10.0 kHz", 10000.0f },
        { "eqlow", 3000.0f, "3.00 kHz", 3000.0f },     { "eqhigh", 440.0f, "440 Hz", 440.0f },
        { "original", -59.9f, "-inf dB", -60.0f },     { "original", -60.0f, "-inf dB", -60.0f },
        { "original", -59.8f, "-59.8 dB", -59.8f },    { "doubles", -3.0f, "-3.0 dB", -3.0f },
        { "input", -0.004f, "0.0 dB", 0.0f },          { "tone", 0.4f, "0 %", 0.0f },
        { "tone", 0.5f, "0.5 %", 0.5f },               { "formant", 15.5f, "15.5 %", 15.5f },
        { "mix", 100.0f, "100 %", 100.0f },            { "timing", 18.0f, "18.0 ms", 18.0f },
        { "res", 0.71f, "0.71", 0.71f },               { "micdistance", 15.0f, "15.0 cm", 15.0f },
        { "micdistance", 2.0f, "2.0 cm", 2.0f },       { "pitch", 100.0f, "100.0 ct", 100.0f },
        { "sib", 12.0f, "12.0 dB", 12.0f },            { "stereo", 1.0f, "Pair", 1.0f },
        { "take", 12.0f, "12", 12.0f },                { "learnsec", 3.0f, "60 s", 3.0f },
    };

    VireluneProcessor processor;
    for (const auto& c : cases)
    {
        auto& p = parameter (processor, c.id);
        // getText takes a normalised value, so the plain one is converted first; 100 is the
        // maximum text length.
        const auto shown = p.getText (p.convertTo0to1 (c.value), 100);
        EXPECT_EQ (shown, c.text) << c.id << " " << c.value;

        const float typed = p.convertFrom0to1 (p.getValueForText (shown));
        // The tolerance is relative above 1 and absolute below it, to absorb float error from the
        // normalised range: 12.5 Hz at 12500 Hz, but 0.001 at a resonance of 0.71.
        EXPECT_NEAR (typed, c.typed, 1e-3f * std::max (1.0f, std::abs (c.typed))) << c.id << " typed " << shown;
        // Compares with the text of c.typed, not with the text first shown, because the two may
        // differ: 9999 shows "10.00 kHz", which reads back as 10000, and that shows "10.0 kHz".
        EXPECT_EQ (p.getText (p.convertTo0to1 (typed), 100), p.getText (p.convertTo0to1 (c.typed), 100)) << c.id << " typed " << shown;
    }
}

// The texts at their exact boundaries, before any normalisation.
TEST (ParameterText, BoundariesAndHalves)
{
    namespace text = virelune::valuetext;
    EXPECT_EQ (text::frequencyText (440.5f, true, false), "440 Hz") << "halves go to the even neighbour";
    EXPECT_EQ (text::frequencyText (441.5f, true, false), "442 Hz");
    // The first flag turns on "Off" at the low end, the second at the high end. Both limits are
    // inclusive: 21 is "Off" while 21.01 is already "21 Hz", and 19000 is "Off" while 18999 still
    // rounds to "19.0 kHz".
    EXPECT_EQ (text::frequencyText (21.0f, true, false), "Off");
    EXPECT_EQ (text::frequencyText (21.01f, true, false), "21 Hz");
    EXPECT_EQ (text::frequencyText (19000.0f, false, true), "Off");
    EXPECT_EQ (text::frequencyText (18999.0f, false, true), "19.0 kHz");
    EXPECT_EQ (text::frequencyText (999.4f, false, false), "999 Hz");
    EXPECT_EQ (text::unitText (-59.9f, 1, "dB"), "-inf dB");
    EXPECT_EQ (text::unitText (-59.9f, 1, "ms"), "-59.9 ms") << "only levels read -inf";
    // Rounding a small negative value to one decimal gives minus zero, and the sign must not show.
    EXPECT_EQ (text::unitText (-0.04f, 1, "dB"), "0.0 dB");
    EXPECT_EQ (text::unitText (0.333333f, 0, "%"), "0 %");
    // Zero decimals does not mean whole numbers only: 33.3333 keeps its fraction, while 0.333333
    // reads as plain 0.
    EXPECT_EQ (text::unitText (33.3333f, 0, "%"), "33.3333 %");
}

// The same word means different values: "Off" is the bottom of the low cut's range but the top of
// the high cut's, so the parameter, not the text alone, decides what is read.
TEST (ParameterText, OffAndInfinityReadAsTheRangeEnds)
{
    VireluneProcessor processor;
    const auto typed = [&] (const char* id, const char* text)
    {
        auto& p = parameter (processor, id);
        return p.convertFrom0to1 (p.getValueForText (text));
    };
    EXPECT_FLOAT_EQ (typed (ids::lowcut, "Off"), 20.0f);
    EXPECT_FLOAT_EQ (typed (ids::highcut, "Off"), 20000.0f);
    EXPECT_FLOAT_EQ (typed (ids::original, "-inf dB"), -60.0f);
    EXPECT_NEAR (typed (ids::eqlow, "12.5 kHz"), 12500.0f, 0.5f);
    EXPECT_NEAR (typed (ids::eqlow, "2k"), 2000.0f, 0.5f);
    EXPECT_FLOAT_EQ (typed (ids::timing, "nonsense"), 18.0f) << "unreadable text gives the default";
    // C's strtod accepts "nan" as a number, so it is tried apart from plain nonsense; it too must
    // end at the default of 18 ms.
    EXPECT_FLOAT_EQ (typed (ids::timing, "nan"), 18.0f);
}

// Levels stay in dB, while percentages become fractions, so a scoop of 40 % is 0.4. Positions run
// from -1 to 1: 100 % is 1, 50 % is 0 and 0 % is -1. The voices choice counts from zero, so index
// 1 gives two voices.
TEST (ReadParameters, ConvertsToEngineUnits)
{
    VireluneProcessor processor;
    const auto defaults = processor.readParameters (false);
    EXPECT_EQ (defaults.voices, 2);
    EXPECT_FLOAT_EQ (defaults.tone, 0.0f);
    EXPECT_FLOAT_EQ (defaults.sib, 3.0f);
    EXPECT_FLOAT_EQ (defaults.scoop, 0.4f);
    EXPECT_FLOAT_EQ (defaults.pos1, 1.0f);
    EXPECT_FLOAT_EQ (defaults.pos2, -1.0f);
    EXPECT_FLOAT_EQ (defaults.doubles, -3.0f);
    EXPECT_FLOAT_EQ (defaults.breath, 0.03f);
    EXPECT_EQ (defaults.voiceMask, virelune::voiceMaskAll);

    // A default-constructed struct holds other values than the parameter defaults, 1 voice against
    // 2 for instance. The matches above therefore show that readParameters filled these fields in.
    const virelune::Parameters unfilled;
    EXPECT_EQ (unfilled.voices, 1);
    EXPECT_FLOAT_EQ (unfilled.tone, 0.3f);
    EXPECT_FLOAT_EQ (unfilled.sib, 0.0f);

    // Takes values in the parameter's own units, with an index for a choice: voices 0 is one
    // voice.
    const auto set = [&] (const char* id, float v)
    {
        parameter (processor, id); // expects the ID to exist
        testplugin::setValue (processor, id, v);
    };
    set (ids::voices, 0);
    set (ids::pairmode, 1);
    set (ids::pos1, 50);
    set (ids::original, -59.9f);
    set (ids::doubles, -59.8f);
    set (ids::mic2, 4);
    set (ids::take, 7);

    const auto p = processor.readParameters (false);
    EXPECT_EQ (p.voices, 1);
    EXPECT_EQ (p.pairmode, 1);
    EXPECT_FLOAT_EQ (p.pos1, 0.0f);
    // At -59.9 dB and below, where the text reads "-inf dB", the engine gets -200 dB; -59.8 passes
    // through as it is.
    EXPECT_FLOAT_EQ (p.original, -200.0f);
    EXPECT_NEAR (p.doubles, -59.8f, 1e-4f);
    EXPECT_EQ (p.mic2, 4);
    EXPECT_EQ (p.take, 7);
    EXPECT_FALSE (p.bypass);
    // The bypass parameter is still off here, so the argument alone turns the engine's bypass on.
    EXPECT_TRUE (processor.readParameters (true).bypass);
}

// A non-finite value from a host or a stored state never reaches the engine.
TEST (ReadParameters, NonFiniteValuesGiveTheDefault)
{
    VireluneProcessor processor;
    // Storing straight into the raw values skips the normalised range that a host's change goes
    // through. The IDs mix continuous parameters with whole-number ones, as converting NaN to an
    // integer is undefined in C++ and has to be caught before the conversion.
    for (const char* id : { ids::timing, ids::voices, ids::eqlow, ids::take, ids::stereo })
        processor.apvts.getRawParameterValue (id)->store (std::numeric_limits<float>::quiet_NaN());
    processor.apvts.getRawParameterValue (ids::input)->store (std::numeric_limits<float>::infinity());
    // The breath amount is no parameter but comes from this atomic, and it falls back to 0.03 in
    // the same way.
    processor.learnedBreath.store (std::numeric_limits<float>::quiet_NaN());

    const auto p = processor.readParameters (false);
    EXPECT_FLOAT_EQ (p.timing, 18.0f);
    EXPECT_EQ (p.voices, 2);
    EXPECT_FLOAT_EQ (p.eqlow, 3000.0f);
    EXPECT_EQ (p.take, 1);
    EXPECT_EQ (p.stereo, 2);
    EXPECT_FLOAT_EQ (p.input, 0.0f);
    EXPECT_FLOAT_EQ (p.breath, 0.03f);
}
} // namespace
