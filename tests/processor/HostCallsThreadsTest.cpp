// A host's calls made from a thread of its own while the message loop runs on another,
// as inside a plug-in wrapper on Linux: the processor deleted while LEARN listens,
// hands a recording over or analyses; programs changed against the preset arrows; a
// saved song restored against LEARN's hand-over. Here the test's thread runs the
// message loop (with the arrows and the LEARN button in it) and a second thread is the
// host's. Run under ThreadSanitizer, nothing here may be reported.
#include "learn/LearnFixture.h"
#include "plugin_support/CapturePlayback.h"
#include "plugin_support/ForcedStopWatch.h"
#include "plugin_support/ParameterAccess.h"
#include "processor/ParameterIds.h"
#include "processor/Presets.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <thread>

namespace ids = virelune::ids;
namespace presets = virelune::presets;
using testlearn::HostAudio;
using testlearn::stateOf;

namespace
{
constexpr double lowRate = 8000.0; // keeps the analyses short under the sanitizers
constexpr int lowBlock = 256;

// Runs `hostCall` on a thread of the host's while this thread keeps the message loop
// going, with `messageStep` run between its messages. A host call that never returns
// ends the run: its thread still uses what the test owns.
void onHostThread (const char* what, const std::function<void()>& hostCall,
                   const std::function<void()>& messageStep = {})
{
    std::atomic<bool> done { false };
    std::thread host ([&]
    {
        hostCall();
        done.store (true);
    });
    const bool ended = testwait::until (what, [&] { return done.load(); }, [&]
    {
        testlearn::pumpFor (1);
        if (messageStep)
            messageStep();
    });
    if (! ended)
        std::abort();
    host.join();
}

enum class LearnAt
{
    listening,
    handingOver, // the recording just ended: the message thread copies it out and starts the worker
    analysing
};

// Deleted from the host's thread: every LEARN timer, update and worker of the processor
// ends with it, none runs into its freed members.
TEST (HostCallsThreads, DeletedWhileLearnRuns)
{
    struct Case
    {
        const char* name;
        LearnAt at;
    };
    const Case cases[] = {
        { "listening", LearnAt::listening },
        { "handing the recording over", LearnAt::handingOver },
        { "analysing", LearnAt::analysing },
    };
    const auto voice = testlearn::steadyVoice (6.0, lowRate);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testplugin::ProcessorRig rig (lowRate, lowBlock);
        auto& processor = *rig.processor;
        if (c.at == LearnAt::analysing)
        {
            ASSERT_TRUE (testplugin::captureVoice (rig, { voice }, (std::int64_t) voice.size(),
                                                   testplugin::AfterCapture::disarmed));
        }
        // 10 s of recording hands over soon; 60 s keeps listening.
        processor.apvts.getRawParameterValue (ids::learnsec)->store (c.at == LearnAt::listening ? 3.0f : 0.0f);
        ASSERT_TRUE (processor.startOrStopLearn());

        auto audio = std::make_unique<HostAudio> (rig, voice, lowBlock);
        testplugin::ForcedStopWatch forcedStops;
        onHostThread ("the host to delete the processor", [&]
        {
            const auto reached = [&]
            {
                switch (c.at)
                {
                    case LearnAt::listening: return processor.learnWritePos.load() > 2000u;
                    case LearnAt::handingOver: return stateOf (processor) == LearnState::analysing;
                    case LearnAt::analysing: return processor.learnProgress.load() >= 0.15f;
                }
                return true;
            };
            const bool there = testwait::until ("LEARN to get there", reached);
            audio->stop(); // a host stops its audio, then deletes the plug-in
            if (there)
                rig.processor.reset();
        });
        audio.reset();
        ASSERT_EQ (rig.processor, nullptr);
        EXPECT_EQ (forcedStops.killed(), 0) << "a thread of the processor did not answer its cancel flag";
        testlearn::pumpFor (50); // nothing posted before may reach the deleted processor
    }
}

// A VST3 host picks programs from its own thread while the user steps through the
// presets with the arrows: each load is whole, so the knobs always end as one preset.
TEST (HostCallsThreads, ProgramChangesAgainstThePresetArrows)
{
    VireluneProcessor processor;
    int arrows = 0;
    onHostThread ("the host's program changes", [&]
    {
        std::mt19937 random (3);
        for (int i = 0; i < 150; ++i)
        {
            processor.setCurrentProgram ((int) (random() % (unsigned) presets::numPresets));
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    },
    [&]
    {
        processor.loadPreset ((processor.presetIndex() + 1) % presets::numPresets);
        ++arrows;
    });
    testlearn::pumpFor (20);

    EXPECT_GT (arrows, 0);
    const int shown = processor.presetIndex();
    for (const char* id : presets::scope)
        EXPECT_NEAR (testplugin::valueOf (processor, id), processor.presetReference (id), 1e-4f)
            << id << " is not preset " << shown << "'s";
}

// A host opens a saved song from its own thread while the message thread runs LEARNs
// and takes their results: after the last restore no LEARN that began before it may
// set anything, so the knobs, the learned result and the saved child are the song's.
TEST (HostCallsThreads, RestoresAgainstTheLearnHandOver)
{
    const auto saved = testlearn::songSavedWithOtherKnobs();
    const auto voice = testlearn::steadyVoice (5.0, lowRate);
    testplugin::ProcessorRig rig (lowRate, lowBlock);
    auto& processor = *rig.processor;
    ASSERT_TRUE (testplugin::captureVoice (rig, { voice }, (std::int64_t) voice.size(),
                                           testplugin::AfterCapture::disarmed));
    HostAudio audio (rig, voice, lowBlock);

    constexpr int learns = 3;
    int started = 0;
    std::atomic<bool> learnsStopped { false };
    onHostThread ("the host's restores", [&]
    {
        while (! learnsStopped.load())
        {
            processor.setStateInformation (saved.getData(), (int) saved.getSize());
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        // The last one comes after every LEARN began.
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
    },
    [&]
    {
        if (learnsStopped.load())
            return;
        if (started == learns)
        {
            learnsStopped.store (true);
            return;
        }
        if (stateOf (processor) == LearnState::idle && processor.startOrStopLearn())
            ++started;
    });
    ASSERT_TRUE (testlearn::pumpUntil ("the last LEARN to end", [&]
                                       { return stateOf (processor) == LearnState::idle
                                                && testlearn::pendingOf (processor) == nullptr; }));
    testlearn::pumpFor (100);
    audio.stop();

    EXPECT_EQ (started, learns);
    EXPECT_EQ (testplugin::valueOf (processor, ids::harmonics), 70.0f);
    EXPECT_EQ (testplugin::valueOf (processor, ids::sib), 9.0f);
    EXPECT_EQ (testplugin::valueOf (processor, ids::dynamics), 4.5f);
    EXPECT_FALSE (testlearn::learnedOf (processor));
    EXPECT_EQ (testlearn::savedLearnedChildren (processor), 0);
}
} // namespace
