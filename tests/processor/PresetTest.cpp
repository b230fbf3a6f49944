// The factory presets: what loading one sets, how hosts see them as programs, and the
// reference values the editor compares the knobs with.
#include "plugin_support/ParameterAccess.h"
#include "processor/ParameterIds.h"
#include "processor/Presets.h"
#include "processor/VireluneProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
namespace ids = virelune::ids;
using testplugin::defaultOf;
using testplugin::setValue;
using testplugin::valueOf;
namespace presets = virelune::presets;

// Parameters a preset load must leave as they are. The first test below fails if a new parameter
// is added neither here nor to the presets' scope.
const char* const outsideScope[] = { ids::take, ids::input, ids::output, ids::lead, ids::bypass, ids::monocheck, ids::learnsec };

// Moves every parameter far from its default, so that a load shows what it set.
void moveEverything (VireluneProcessor& p)
{
    for (const char* id : ids::all)
    {
        auto* parameter = p.apvts.getParameter (id);
        // In normalised travel: a default below the middle goes to 0.93 and any other to 0.07, so
        // the distance is at least 0.43. That is enough to flip a switch whichever way it starts.
        parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 0.93f : 0.07f);
    }
}

// What each preset lists, as the user reads it.
const std::map<std::string, float> listed[presets::numPresets] = {
    {},
    { { "tone", 30 } },
    { { "voices", 0 }, { "timing", 9 }, { "pitch", 5 }, { "formant", 8 }, { "looseness", 40 }, { "width", 45 },
      { "mix", 70 }, { "pos1", 50 } },
    { { "timing", 32 }, { "pitch", 18 }, { "formant", 28 }, { "looseness", 70 }, { "width", 100 } },
    { { "voices", 0 }, { "timing", 45 }, { "pitch", 18 }, { "formant", 12 }, { "looseness", 75 }, { "width", 100 },
      { "stereo", 1 }, { "pairmode", 0 }, { "doubles", 0 } },
    { { "timing", 22 }, { "pitch", 9 }, { "formant", 18 }, { "looseness", 55 }, { "width", 85 }, { "mic1", 1 },
      { "micdistance", 25 }, { "micdrive", 20 } },
};

// Sorting both lists makes the comparison independent of order while still counting entries, so an
// ID that is missing, listed twice or on both sides fails. std::string makes it compare the
// characters rather than the pointers.
TEST (FactoryPresets, ScopeAndTheSevenOutsideCoverEveryParameterOnce)
{
    std::vector<std::string> all (std::begin (presets::scope), std::end (presets::scope));
    all.insert (all.end(), std::begin (outsideScope), std::end (outsideScope));
    std::sort (all.begin(), all.end());
    std::vector<std::string> expected (std::begin (ids::all), std::end (ids::all));
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (all, expected);

    for (const char* id : outsideScope)
        EXPECT_FALSE (presets::inScope (id)) << id;
    // A preset that listed an ID outside the scope would contradict the promise that loading
    // leaves those parameters alone.
    for (const auto& preset : presets::list)
        for (int i = 0; i < preset.count; ++i)
            EXPECT_TRUE (presets::inScope (preset.entries[i].id)) << preset.name << " " << preset.entries[i].id;
}

TEST (FactoryPresets, LoadingSetsTheScopeAndLeavesTheRest)
{
    for (int index = 0; index < presets::numPresets; ++index)
    {
        // A new processor for each preset, so that no value left by the previous load can hide a
        // parameter this one failed to set.
        VireluneProcessor processor;
        moveEverything (processor);
        // Set after the general move, so that input has a plain known value to check at the end,
        // besides the comparison with what was read before the load.
        setValue (processor, ids::input, 6.0f);
        std::map<std::string, float> before;
        for (const char* id : outsideScope)
            before[id] = valueOf (processor, id);

        processor.loadPreset (index);

        EXPECT_EQ (processor.presetIndex(), index);
        for (const char* id : presets::scope)
        {
            // Scope parameters a preset does not list must return to their default: preset 2 sets
            // timing to 9 but does not list scoop, which goes to 40. Preset 0 lists nothing, so
            // its whole scope is expected at the defaults.
            const auto found = listed[index].find (id);
            const float expected = found != listed[index].end() ? found->second : defaultOf (processor, id);
            EXPECT_NEAR (valueOf (processor, id), expected, 1e-4f * std::max (1.0f, std::abs (expected)))
                << processor.getProgramName (index) << " " << id;
        }
        // Compared exactly, without a tolerance, because a load must not write these at all, not
        // even the same value after a round trip through the normalised range.
        for (const char* id : outsideScope)
            EXPECT_EQ (valueOf (processor, id), before[id]) << processor.getProgramName (index) << " " << id;
        EXPECT_EQ (valueOf (processor, ids::input), 6.0f);
    }
}

// A host records automation between a gesture's begin and end, so each change must lie inside a
// pair of its own, and the pairs must follow the order of the scope without overlapping.
TEST (FactoryPresets, EachParameterChangesInItsOwnGesture)
{
    // Logs 'b' for a gesture's begin, 'c' for a change and 'e' for its end, each with the
    // parameter index. JUCE calls the listener during the change itself, so the log is complete
    // once loadPreset returns.
    struct Recorder : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.push_back ({ 'c', index }); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ({ 'b', index }); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ({ 'e', index }); }
        std::vector<std::pair<char, int>> events;
    };

    VireluneProcessor processor;
    Recorder recorder;
    processor.addListener (&recorder);
    processor.loadPreset (4);
    // The recorder is declared after the processor and destroyed before it, so it has to be taken
    // off the listener list first.
    processor.removeListener (&recorder);

    // Three events for each scope parameter, 96 for the 32 in scope, including those already at
    // their target: scoop starts at 40 and still gets its three. It is an ASSERT because the loop
    // indexes by this count.
    ASSERT_EQ (recorder.events.size(), 3u * presets::scopeSize);
    for (int i = 0; i < presets::scopeSize; ++i)
    {
        const int index = processor.apvts.getParameter (presets::scope[i])->getParameterIndex();
        EXPECT_EQ (recorder.events[3 * (std::size_t) i], std::make_pair ('b', index)) << presets::scope[i];
        EXPECT_EQ (recorder.events[3 * (std::size_t) i + 1], std::make_pair ('c', index)) << presets::scope[i];
        EXPECT_EQ (recorder.events[3 * (std::size_t) i + 2], std::make_pair ('e', index)) << presets::scope[i];
    }
}

TEST (FactoryPresets, LoadingTheCurrentPresetAgainResetsItsScopeQuietly)
{
    struct PresetWatch : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& name) override
        {
            // A listener on the state tree hears its children too, and those of type PARAM hold
            // the parameters. The filter leaves only the state's own "preset" property.
            if (name.toString() == "preset" && ! tree.hasType ("PARAM"))
                ++changes;
        }
        int changes = 0;
    };

    VireluneProcessor processor;
    PresetWatch watch;
    processor.apvts.state.addListener (&watch);
    processor.loadPreset (2);
    setValue (processor, ids::timing, 60.0f);
    setValue (processor, ids::scoop, 5.0f);
    // The property already holds 2, and a ValueTree does not report a property set to an equal
    // value. The parameters must still be written: timing returns from 60 to the listed 9, scoop
    // from 5 to its default 40.
    processor.loadPreset (2);
    processor.apvts.state.removeListener (&watch);

    EXPECT_EQ (watch.changes, 1);
    EXPECT_NEAR (valueOf (processor, ids::timing), 9.0f, 1e-4f);
    EXPECT_NEAR (valueOf (processor, ids::scoop), 40.0f, 1e-4f);
}

TEST (HostPrograms, SixNamedProgramsFromTheStateProperty)
{
    VireluneProcessor processor;
    const char* const names[] = { "WIDE DOUBLE", "WARM DOUBLE", "TIGHT", "CHOIR", "SLAP", "AIRY" };
    ASSERT_EQ (processor.getNumPrograms(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (processor.getProgramName (i), names[i]);
    EXPECT_EQ (processor.getProgramName (6), "");
    EXPECT_EQ (processor.getProgramName (-1), "");
    processor.changeProgramName (2, "MINE");
    EXPECT_EQ (processor.getProgramName (2), "TIGHT");

    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // Pairs of stored property and resulting program. A stored index beyond either end is clamped
    // when read, so 9 gives the last program, 5, and -3 the first.
    const std::pair<int, int> stored[] = { { 9, 5 }, { -3, 0 }, { 3, 3 } };
    for (const auto& [property, program] : stored)
    {
        processor.setStateProperty ("preset", property);
        EXPECT_EQ (processor.getCurrentProgram(), program) << property;
    }
    // Text that is no number converts to 0. The property held 3 just before, so the 0 below cannot
    // be a value left over.
    processor.setStateProperty ("preset", "junk");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

TEST (HostPrograms, ChangingProgramLoadsOnlyAnotherValidOne)
{
    VireluneProcessor processor;
    setValue (processor, ids::input, 6.0f);
    processor.setCurrentProgram (4);
    EXPECT_EQ (processor.getCurrentProgram(), 4);
    EXPECT_EQ (valueOf (processor, ids::stereo), 1.0f);
    EXPECT_NEAR (valueOf (processor, ids::timing), 45.0f, 1e-4f);
    EXPECT_EQ (valueOf (processor, ids::input), 6.0f);

    // The current program again, or one out of range, changes nothing.
    setValue (processor, ids::timing, 60.0f);
    // Tries the current program, one past the last and one below the first. Timing at 60 is the
    // marker: preset 4 lists 45, so any reload would move it.
    for (int program : { 4, 6, -1 })
    {
        processor.setCurrentProgram (program);
        EXPECT_EQ (processor.getCurrentProgram(), 4) << program;
        EXPECT_NEAR (valueOf (processor, ids::timing), 60.0f, 1e-4f) << program;
    }

    // A direct load clamps instead.
    processor.loadPreset (7);
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_EQ (valueOf (processor, ids::mic1), 1.0f);
    // Read directly because getCurrentProgram clamps as well and would give 5 even if 7 had been
    // stored.
    EXPECT_EQ ((int) processor.stateProperty ("preset"), 5);
    processor.loadPreset (-3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

TEST (FactoryPresets, ReferenceIsTheListedValueOrTheDefault)
{
    VireluneProcessor processor;
    struct Case
    {
        int preset;
        const char* id;
        float reference;
    };
    // An ID outside the scope, such as take, gives its default whatever the preset. Choices are
    // given as an index, so voices 1 means two doubles. An unknown ID gives 0, which cannot be
    // told from a real reference of 0.
    const Case cases[] = {
        { 1, "tone", 30 },  { 0, "tone", 0 },     { 3, "tone", 0 },      { 1, "take", 1 },     { 4, "take", 1 },
        { 2, "voices", 0 }, { 0, "voices", 1 },   { 4, "doubles", 0 },   { 0, "doubles", -3 }, { 4, "scoop", 40 },
        { 5, "mic1", 1 },   { 5, "input", 0 },    { 5, "lowcut", 20 },   { 0, "lead", 1 },     { 2, "nothing", 0 },
    };
    for (const auto& c : cases)
    {
        // Only the property changes and no preset is loaded, so the reference follows the stored
        // index and not the current knob values.
        processor.setStateProperty ("preset", c.preset);
        EXPECT_NEAR (processor.presetReference (c.id), c.reference, 1e-4f) << c.preset << " " << c.id;
    }
    EXPECT_EQ (processor.presetReference (nullptr), 0.0f);
}
} // namespace
