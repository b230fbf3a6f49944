// A host saving the song on a thread of its own while the program changes, from another
// host thread or by the preset arrows on the message thread: every save it stores must
// be one state the plug-in was in, never a preset's name with another preset's knobs.
#include "learn/LearnFixture.h"
#include "plugin_support/ParameterAccess.h"
#include "processor/Presets.h"
#include "processor/StoredInput.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

namespace presets = virelune::presets;

namespace
{
constexpr int changes = 2000;
constexpr int presetA = 1, presetB = 4;

// What each of the two presets sets, for the parameters it sets differently from the
// other: a save that names one of them and holds the other's value for any of these
// holds half of a change.
struct Parting
{
    const char* id;
    double value[2]; // presetA's, presetB's
};

std::vector<Parting> partings (VireluneProcessor& processor)
{
    const auto reference = [&] (int preset, const char* id)
    {
        const float* listed = presets::listedValue (preset, id);
        return (double) (listed != nullptr ? *listed : testplugin::defaultOf (processor, id));
    };
    std::vector<Parting> set;
    for (const char* id : presets::scope)
    {
        const Parting parting { id, { reference (presetA, id), reference (presetB, id) } };
        if (std::abs (parting.value[0] - parting.value[1]) > 1.0e-3)
            set.push_back (parting);
    }
    return set;
}

bool holdsOnePreset (const juce::MemoryBlock& saved, const std::vector<Parting>& set)
{
    const auto xml = virelune::stored::xmlFromStateBlob (saved.getData(), (int) saved.getSize());
    if (xml == nullptr)
        return false;
    const int preset = xml->getIntAttribute ("preset", -1);
    if (preset != presetA && preset != presetB)
        return false;

    for (const auto& parting : set)
    {
        const auto* entry = xml->getChildByAttribute ("id", parting.id);
        const double expected = parting.value[preset == presetA ? 0 : 1];
        if (entry == nullptr || std::abs (entry->getDoubleAttribute ("value") - expected) > 1.0e-3 * std::max (1.0, std::abs (expected)))
            return false;
    }
    return true;
}

TEST (HostSavesThreads, EverySaveHoldsOneWholePreset)
{
    enum class Changer
    {
        secondHostThread, // setCurrentProgram, as a VST3 host's program parameter
        presetArrows,     // loadPreset on the message thread
    };
    struct Case
    {
        const char* name;
        Changer changer;
    };
    const Case cases[] = {
        { "programs changed on a second host thread", Changer::secondHostThread },
        { "the preset arrows on the message thread", Changer::presetArrows },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VireluneProcessor processor;
        processor.loadPreset (presetA);
        const auto set = partings (processor);
        ASSERT_FALSE (set.empty());

        std::atomic<bool> changing { true };
        std::atomic<int> saves { 0 }, torn { 0 };
        testwait::Worker saver ([&]
        {
            while (changing.load())
            {
                juce::MemoryBlock saved;
                processor.getStateInformation (saved);
                ++saves;
                if (! holdsOnePreset (saved, set))
                    ++torn;
            }
        });

        if (c.changer == Changer::secondHostThread)
        {
            testwait::Worker host ([&]
            {
                for (int turn = 0; turn < changes; ++turn)
                    processor.setCurrentProgram (turn % 2 == 0 ? presetB : presetA);
            });
            EXPECT_TRUE (testwait::until ("the program changes to end", [&] { return host.finished(); },
                                          [] { testlearn::pumpFor (1); }));
            changing.store (false);
            EXPECT_TRUE (host.join ("the program changes"));
        }
        else
        {
            for (int turn = 0; turn < changes; ++turn)
            {
                processor.loadPreset (turn % 2 == 0 ? presetB : presetA);
                if (turn % 20 == 0)
                    testlearn::pumpFor (1); // the parameter state's timer writes its tree meanwhile
            }
            changing.store (false);
        }
        ASSERT_TRUE (saver.join ("the saves"));

        const bool byHost = c.changer == Changer::secondHostThread;
        RecordProperty (byHost ? "savesAgainstHostPrograms" : "savesAgainstArrows", saves.load());
        RecordProperty (byHost ? "tornAgainstHostPrograms" : "tornAgainstArrows", torn.load());
        EXPECT_GT (saves.load(), 0);
        EXPECT_EQ (torn.load(), 0) << torn.load() << " of " << saves.load() << " saves hold two presets";
    }
}
} // namespace
