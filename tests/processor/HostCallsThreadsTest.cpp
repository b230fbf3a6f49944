// A host's calls made from a thread of its own while the message loop runs on another,
// as inside a plug-in wrapper on Linux. Here the test's thread runs the message loop
// and a second thread is the host's.
//
// Each case lets the host's call come at one chosen moment of the message thread's
// work: the message thread, arriving there, lets the host's thread go and waits a
// while for its call to end. A call that keeps the message thread out runs after that
// work instead, and the case checks the outcome. Run under ThreadSanitizer, nothing
// here may be reported either.
#include "learn/LearnFixture.h"
#include "plugin_support/CapturePlayback.h"
#include "plugin_support/ForcedStopWatch.h"
#include "plugin_support/ParameterAccess.h"
#include "processor/ParameterIds.h"
#include "processor/Presets.h"
#include "processor/StoredInput.h"
#include "support/CountingAllocator.h"
#include "support/Signals.h"
#include "support/Waiting.h"
#include "takes/TakesFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace ids = virelune::ids;
namespace presets = virelune::presets;
using testlearn::HostAudio;
using testlearn::stateOf;

namespace
{
constexpr double lowRate = 8000.0; // keeps the analyses short under the sanitizers
constexpr int lowBlock = 256;

// How long the message thread waits at its moment for the host's call: ample for a
// call that runs at once, and the delay a call that waits for the message thread adds.
constexpr auto hostWindow = std::chrono::milliseconds (1000);

// The host's thread, released by the message thread at its moment.
class HostCall
{
public:
    explicit HostCall (std::function<void()> callToMake)
        : call (std::move (callToMake)),
          thread ([this]
          {
              {
                  std::unique_lock<std::mutex> guard (mutex);
                  if (! changed.wait_for (guard, testwait::patience, [this] { return released; }))
                      return;
              }
              call();
              const std::lock_guard<std::mutex> guard (mutex);
              finished = true;
              changed.notify_all();
          })
    {
    }

    ~HostCall()
    {
        release();
        thread.join();
    }

    // On the message thread, at its moment: lets the call go, and waits for its end
    // for at most hostWindow.
    void runNow()
    {
        std::unique_lock<std::mutex> guard (mutex);
        if (released)
            return;
        released = true;
        changed.notify_all();
        changed.wait_for (guard, hostWindow, [this] { return finished; });
    }

    void release()
    {
        const std::lock_guard<std::mutex> guard (mutex);
        released = true;
        changed.notify_all();
    }

    bool isFinished()
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return finished;
    }

private:
    std::function<void()> call;
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false, finished = false;
    std::thread thread;
};

// Runs the message loop (with `step` between messages) until the host's call ended.
// A call that never ends stops the run: its thread still uses what the test owns.
void pumpUntilFinished (HostCall& host, const std::function<void()>& step = {})
{
    const bool ended = testwait::until ("the host's call to end", [&] { return host.isFinished(); }, [&]
    {
        testlearn::pumpFor (1);
        if (step)
            step();
    });
    if (! ended)
        std::abort();
}

// The message thread's moments: a change of one parameter, or of the state tree, made
// on the message thread. A parameter is watched as a host watches it, through the
// processor's listeners, which the framework calls with no lock held: a parameter's own
// listeners are called under its lock, which the host's call would wait for.
class MessageMoment : private juce::AudioProcessorListener,
                      private juce::ValueTree::Listener
{
public:
    enum class Kind
    {
        parameterChanged,    // `id` set on the message thread
        treeValueWritten,    // the parameter state's timer writes a value into its tree
        learnedChildStored,  // a "Learned" child added: LEARN's hand-over
    };

    MessageMoment (VireluneProcessor& processor, Kind kindToWatch, HostCall& hostToRun, const char* id = nullptr)
        : kind (kindToWatch), host (hostToRun), tree (processor.apvts.state)
    {
        if (kind == Kind::parameterChanged)
        {
            watched = &processor;
            parameterIndex = processor.apvts.getParameter (id)->getParameterIndex();
            processor.addListener (this);
        }
        else
        {
            tree.addListener (this);
        }
    }

    // Only while the processor lives.
    void detach()
    {
        if (watched != nullptr)
            watched->removeListener (this);
        tree.removeListener (this);
        watched = nullptr;
    }

    bool reached() const noexcept { return arrived.load(); }

private:
    void arrive()
    {
        if (! juce::MessageManager::existsAndIsCurrentThread() || arrived.exchange (true))
            return;
        host.runNow();
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        if (index == parameterIndex)
            arrive();
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& name) override
    {
        if (kind == Kind::treeValueWritten && changedTree.hasType ("PARAM") && name.toString() == "value")
            arrive();
    }

    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child) override
    {
        if (kind == Kind::learnedChildStored && child.hasType ("Learned"))
            arrive();
    }

    const Kind kind;
    HostCall& host;
    juce::ValueTree tree;
    juce::AudioProcessor* watched = nullptr;
    int parameterIndex = -1;
    std::atomic<bool> arrived { false };
};

// A LEARN of the captured voice, from its start to its hand-over.
void learnFromCapture (testplugin::ProcessorRig& rig)
{
    const auto voice = testlearn::steadyVoice (5.0, lowRate);
    ASSERT_TRUE (testplugin::captureVoice (rig, { voice }, (std::int64_t) voice.size(),
                                           testplugin::AfterCapture::disarmed));
    ASSERT_TRUE (rig.processor->startOrStopLearn());
    ASSERT_EQ (stateOf (*rig.processor), LearnState::analysing);
}

// Deleted from the host's thread while the message thread is inside the processor's
// work: the processor must wait for it, not free what it is using.
TEST (HostCallsThreads, DeletedWhileTheMessageThreadWorksForIt)
{
    struct Case
    {
        const char* name;
        MessageMoment::Kind moment;
    };
    const Case cases[] = {
        { "the parameter state's timer writes its tree", MessageMoment::Kind::treeValueWritten },
        { "LEARN hands its result over", MessageMoment::Kind::learnedChildStored },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testplugin::ProcessorRig rig (lowRate, lowBlock);
        std::atomic<bool> deleted { false };
        HostCall host ([&]
        {
            rig.processor.reset();
            deleted.store (true);
        });
        MessageMoment moment (*rig.processor, c.moment, host);

        if (c.moment == MessageMoment::Kind::learnedChildStored)
            learnFromCapture (rig);
        else
            rig.set (ids::timing, 61.0f); // from the host's automation: the timer writes it soon

        testplugin::ForcedStopWatch forcedStops;
        pumpUntilFinished (host);
        EXPECT_TRUE (moment.reached());
        EXPECT_TRUE (deleted.load());
        EXPECT_EQ (forcedStops.killed(), 0) << "a thread of the processor did not answer its cancel flag";
        testlearn::pumpFor (50); // nothing posted before may reach the deleted processor
    }
}

// Deleted from the host's thread while LEARN listens or analyses, the message loop
// running: LEARN's watch, update and worker end with the processor.
TEST (HostCallsThreads, DeletedWhileLearnRuns)
{
    const auto voice = testlearn::steadyVoice (6.0, lowRate);
    for (const bool analysing : { false, true })
    {
        SCOPED_TRACE (analysing ? "analysing" : "listening");
        testplugin::ProcessorRig rig (lowRate, lowBlock);
        auto& processor = *rig.processor;
        if (analysing)
        {
            ASSERT_TRUE (testplugin::captureVoice (rig, { voice }, (std::int64_t) voice.size(),
                                                   testplugin::AfterCapture::disarmed));
        }
        processor.apvts.getRawParameterValue (ids::learnsec)->store (3.0f); // 60 s: it keeps listening
        ASSERT_TRUE (processor.startOrStopLearn());

        auto audio = std::make_unique<HostAudio> (rig, voice, lowBlock);
        HostCall host ([&]
        {
            const bool there = testwait::until ("LEARN to get going", [&]
            {
                return analysing ? processor.learnProgress.load() >= 0.15f : processor.learnWritePos.load() > 2000u;
            });
            audio->stop(); // a host stops its audio, then deletes the plug-in
            if (there)
                rig.processor.reset();
        });
        testplugin::ForcedStopWatch forcedStops;
        host.release();
        pumpUntilFinished (host);
        audio.reset();
        EXPECT_EQ (rig.processor, nullptr);
        EXPECT_EQ (forcedStops.killed(), 0) << "a thread of the processor did not answer its cancel flag";
        testlearn::pumpFor (50);
    }
}

// The host picks a program from its own thread while the message thread writes the
// state tree (the parameter state's timer) or loads the next preset for the arrow:
// the tree is never written from two threads at once, and the knobs end as the host's
// preset, the later of the two.
TEST (HostCallsThreads, ProgramChangeAgainstTheTreeAndThePresetArrow)
{
    struct Case
    {
        const char* name;
        MessageMoment::Kind moment;
    };
    const Case cases[] = {
        { "the parameter state's timer writes its tree", MessageMoment::Kind::treeValueWritten },
        { "the arrow's load has set its first parameter", MessageMoment::Kind::parameterChanged },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VireluneProcessor processor;
        processor.loadPreset (0);
        testlearn::pumpFor (150); // the timer has written what the load set
        HostCall host ([&] { processor.setCurrentProgram (4); });
        MessageMoment moment (processor, c.moment, host, presets::scope[0]);
        if (c.moment == MessageMoment::Kind::parameterChanged)
            processor.loadPreset (1);
        else
            testplugin::setValue (processor, ids::input, 3.0f); // outside the presets: only the timer writes it
        pumpUntilFinished (host);
        EXPECT_EQ (processor.getCurrentProgram(), 4) << "the host does not read back the program it chose";
        // Inside the arrow's load the message thread may be in a call into the host, so
        // the host's program change may have been handed to it, to follow the arrow.
        EXPECT_TRUE (testlearn::pumpUntil ("the host's program to be loaded", [&] { return processor.presetIndex() == 4; }));
        moment.detach();

        EXPECT_TRUE (moment.reached());
        const int shown = processor.presetIndex();
        EXPECT_EQ (shown, 4);
        for (const char* id : presets::scope)
            EXPECT_NEAR (testplugin::valueOf (processor, id), processor.presetReference (id), 1e-4f)
                << id << " is not preset " << shown << "'s";
    }
}

// The host opens a saved song from its own thread while LEARN's hand-over sets the
// learned values: the restore comes wholly after the hand-over, so the song's knobs
// stay and the learned result it replaced is gone.
TEST (HostCallsThreads, RestoreAgainstTheLearnHandOver)
{
    const auto saved = testlearn::songSavedWithOtherKnobs();
    testplugin::ProcessorRig rig (lowRate, lowBlock);
    auto& processor = *rig.processor;
    HostCall host ([&] { processor.setStateInformation (saved.getData(), (int) saved.getSize()); });
    // The hand-over has set Harmonics, and is about to set S and Dynamics.
    MessageMoment moment (processor, MessageMoment::Kind::parameterChanged, host, ids::harmonics);
    learnFromCapture (rig);
    pumpUntilFinished (host);
    ASSERT_TRUE (testlearn::pumpUntil ("LEARN to end", [&] { return stateOf (processor) == LearnState::idle; }));
    testlearn::pumpFor (50);
    moment.detach();

    EXPECT_TRUE (moment.reached()) << testlearn::failureOf (processor);
    EXPECT_EQ (testplugin::valueOf (processor, ids::harmonics), 70.0f);
    EXPECT_EQ (testplugin::valueOf (processor, ids::sib), 9.0f);
    EXPECT_EQ (testplugin::valueOf (processor, ids::dynamics), 4.5f);
    EXPECT_FALSE (testlearn::learnedOf (processor));
    EXPECT_EQ (testlearn::savedLearnedChildren (processor), 0);
}
} // namespace

// The one risk of parking the message thread: a message thread blocked in a call into
// the host, which waits for the very thread that asks. The host's call goes on once the
// hold's wait runs out, instead of both waiting for ever.
class BlockingHost : private juce::AudioProcessorListener
{
public:
    explicit BlockingHost (VireluneProcessor& processorToWatch) : processor (processorToWatch)
    {
        processor.addListener (this);
    }

    ~BlockingHost() override { detach(); }

    void detach()
    {
        if (attached)
            processor.removeListener (this);
        attached = false;
    }

    std::mutex hostLock;          // held by the host's thread for its call
    std::atomic<bool> waiting { false }; // the message thread is blocked on hostLock

private:
    // A plug-in's announcement that its programs or values changed, which this host
    // answers by taking its own lock, as some do.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override
    {
        if (! juce::MessageManager::existsAndIsCurrentThread())
            return;
        waiting.store (true);
        const std::lock_guard<std::mutex> guard (hostLock);
        waiting.store (false);
    }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    VireluneProcessor& processor;
    bool attached = true;
};

TEST (HostCallsThreads, ProgramChangeWhileTheMessageThreadWaitsForTheHost)
{
    VireluneProcessor processor;
    BlockingHost host (processor);
    std::atomic<bool> done { false };
    std::thread hostThread ([&]
    {
        const std::lock_guard<std::mutex> guard (host.hostLock);
        juce::MessageManager::callAsync ([&] { processor.loadPreset (1); }); // the arrow, which tells the host
        if (testwait::until ("the message thread to wait for the host", [&] { return host.waiting.load(); }))
            processor.setCurrentProgram (4);
        done.store (true);
    });
    const bool ended = testwait::until ("the program change to end", [&] { return done.load(); },
                                        [] { testlearn::pumpFor (1); });
    if (! ended)
        std::abort();
    hostThread.join();
    testlearn::pumpFor (20);
    host.detach();

    EXPECT_EQ (processor.presetIndex(), 4);
    for (const char* id : presets::scope)
        EXPECT_NEAR (testplugin::valueOf (processor, id), processor.presetReference (id), 1e-4f) << id;
}

TEST (HostCallsThreads, DeletedWhileTheMessageThreadWaitsForTheHost)
{
    auto processor = std::make_unique<VireluneProcessor>();
    std::mutex hostLock;
    std::atomic<bool> waiting { false }, done { false };
    std::thread hostThread ([&]
    {
        const std::lock_guard<std::mutex> guard (hostLock);
        // The wrapper calls into the host on the message thread (a parameter edit it
        // reports, say), and the host makes it wait for its lock.
        juce::MessageManager::callAsync ([&]
        {
            waiting.store (true);
            const std::lock_guard<std::mutex> blocked (hostLock);
        });
        if (testwait::until ("the message thread to wait for the host", [&] { return waiting.load(); }))
            processor.reset();
        done.store (true);
    });
    const bool ended = testwait::until ("the deletion to end", [&] { return done.load(); },
                                        [] { testlearn::pumpFor (1); });
    if (! ended)
        std::abort();
    hostThread.join();
    testlearn::pumpFor (20);
    EXPECT_EQ (processor, nullptr);
}

// A host that, told on the message thread that one parameter changed, takes a lock of
// its own, which its other thread holds while it calls into the plug-in. The framework
// tells the processor's listeners with that parameter's own lock held, so a host call
// that goes on to set the parameter can neither wait for the message thread nor take
// the parameter's lock: it must leave what it asked to the message thread.
class ParameterBlockingHost : private juce::AudioProcessorListener
{
public:
    ParameterBlockingHost (VireluneProcessor& processorToWatch, const char* id)
        : processor (processorToWatch), index (processorToWatch.apvts.getParameter (id)->getParameterIndex())
    {
        processor.addListener (this);
    }

    ~ParameterBlockingHost() override { processor.removeListener (this); }

    // The host's lock, taken by its other thread for its call. (A flag under a mutex
    // rather than a timed mutex, whose timed wait the thread sanitizer cannot follow.)
    void lock() { setLocked (true); }
    void unlock() { setLocked (false); }

    std::atomic<bool> blocked { false };   // the message thread waits for the host's lock
    std::atomic<bool> gaveUp { false };    // it waited so long that the call must have hung

private:
    // Long enough that a call which hangs on the parameter's lock shows as a hang; the
    // message thread then goes on, so that the test ends either way.
    static constexpr auto hangLimit = std::chrono::seconds (15);

    void setLocked (bool isLocked)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        locked = isLocked;
        changed.notify_all();
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int changedIndex, float) override
    {
        if (changedIndex != index || ! juce::MessageManager::existsAndIsCurrentThread() || reached.exchange (true))
            return;
        blocked.store (true);
        std::unique_lock<std::mutex> guard (mutex);
        if (! changed.wait_for (guard, hangLimit, [this] { return ! locked; }))
            gaveUp.store (true);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    VireluneProcessor& processor;
    const int index;
    std::atomic<bool> reached { false };
    std::mutex mutex;
    std::condition_variable changed;
    bool locked = false;
};

// One change of the plug-in's own on the message thread, stopped by the host at its
// first parameter, against one call of the host's: the call ends at once, the host
// reads back what it asked for, and the plug-in ends in the state of the two one after
// the other.
TEST (HostCallsThreads, HostCallAgainstAChangeTheHostHoldsUp)
{
    const auto song = testlearn::songSavedWithOtherKnobs();
    const auto holdsTheSong = [] (VireluneProcessor& processor)
    {
        return testplugin::valueOf (processor, ids::harmonics) == 70.0f
               && testplugin::valueOf (processor, ids::sib) == 9.0f
               && testplugin::valueOf (processor, ids::dynamics) == 4.5f && ! testlearn::learnedOf (processor);
    };
    const auto holdsPreset4 = [] (VireluneProcessor& processor)
    {
        if (processor.presetIndex() != 4)
            return false;
        for (const char* id : presets::scope)
            if (std::abs (testplugin::valueOf (processor, id) - processor.presetReference (id)) > 1e-4f)
                return false;
        return true;
    };

    struct Case
    {
        const char* name;
        const char* heldAt;                                     // the parameter the host holds the change at
        std::function<void (testplugin::ProcessorRig&)> change; // starts it on the message thread
        std::function<void (VireluneProcessor&)> call;          // the host's, from its other thread
        std::function<bool (VireluneProcessor&)> readsBack;     // what the host reads back at once
        std::function<bool (VireluneProcessor&)> endsAs;
    };
    const Case cases[] = {
        { "a preset arrow against a program change", presets::scope[0],
          [] (testplugin::ProcessorRig& rig) { rig.processor->loadPreset (1); },
          [] (VireluneProcessor& processor) { processor.setCurrentProgram (4); },
          [] (VireluneProcessor& processor) { return processor.getCurrentProgram() == 4; }, holdsPreset4 },
        { "LEARN's hand-over against a restore", ids::harmonics, [] (testplugin::ProcessorRig& rig) { learnFromCapture (rig); },
          [&] (VireluneProcessor& processor) { processor.setStateInformation (song.getData(), (int) song.getSize()); },
          [&] (VireluneProcessor& processor)
          {
              juce::MemoryBlock saved;
              processor.getStateInformation (saved);
              const auto xml = virelune::stored::xmlFromStateBlob (saved.getData(), (int) saved.getSize());
              const auto* harmonics = xml != nullptr ? xml->getChildByAttribute ("id", ids::harmonics) : nullptr;
              return harmonics != nullptr && harmonics->getDoubleAttribute ("value") == 70.0
                     && xml->getChildByName ("Learned") == nullptr;
          },
          holdsTheSong },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testplugin::ProcessorRig rig (lowRate, lowBlock);
        auto& processor = *rig.processor;
        ParameterBlockingHost host (processor, c.heldAt);
        std::atomic<double> callSeconds { -1.0 };
        std::atomic<bool> readBack { false }, hostHolds { false };
        testwait::Worker hostThread ([&]
        {
            const std::lock_guard<ParameterBlockingHost> guard (host);
            hostHolds.store (true);
            if (! testwait::until ("the message thread to wait for the host", [&] { return host.blocked.load(); }))
                return;
            const auto start = std::chrono::steady_clock::now();
            c.call (processor);
            callSeconds.store (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
            readBack.store (c.readsBack (processor));
        });

        ASSERT_TRUE (testwait::until ("the host to hold its lock", [&] { return hostHolds.load(); }));
        c.change (rig);
        EXPECT_TRUE (testwait::until ("the host's call to end", [&] { return hostThread.finished(); },
                                      [] { testlearn::pumpFor (1); }));
        ASSERT_TRUE (hostThread.join ("the host's call"));

        EXPECT_FALSE (host.gaveUp.load()) << "the host's call hung on the parameter the message thread held";
        EXPECT_GE (callSeconds.load(), 0.0);
        EXPECT_LT (callSeconds.load(), 10.0) << "the host's call waited for the message thread";
        EXPECT_TRUE (readBack.load()) << "the host does not read back what it asked for";
        EXPECT_TRUE (testlearn::pumpUntil ("the plug-in to end as the host's call left it", [&]
        { return stateOf (processor) == LearnState::idle && c.endsAs (processor); }));
    }
}

// Deleted while an export is held up (a stalled disk): the deletion waits for the
// export thread, then lets it go, but the message thread, and every window on it,
// never stops for that wait.
TEST (HostCallsThreads, DeletedWhileAnExportIsHeldUpItsThreadIsLetGo)
{
    testtakes::TempFolder folder;
    auto processor = std::make_unique<VireluneProcessor>();
    const auto audio = testsignals::sine (220.0, 48000.0, 48000, 0.3f);

    // The export thread makes each file's engine after it opened the file.
    testalloc::HoldAllocation hold (sizeof (virelune::Doubler));
    ASSERT_TRUE (processor->exporter.start (testtakes::jobFor (audio, 0, { 1 }, TakeExporter::Mode::mix, folder.folder)));
    ASSERT_TRUE (testwait::until ("the export thread to be held in its file", [&] { return hold.holding(); }));

    testplugin::ForcedStopWatch forcedStops;
    testwait::Worker host ([&] { processor.reset(); });
    auto longestStop = std::chrono::steady_clock::duration::zero();
    EXPECT_TRUE (testwait::until ("the deletion to end", [&] { return host.finished(); }, [&]
    {
        const auto start = std::chrono::steady_clock::now();
        testlearn::pumpFor (1);
        longestStop = std::max (longestStop, std::chrono::steady_clock::now() - start);
    }));
    ASSERT_TRUE (host.join ("the deletion"));
    EXPECT_EQ (forcedStops.killed(), 0);

    // The deletion itself waits for the export thread for seconds; the message thread
    // stops only while the processor takes LEARN and its members apart.
    const auto stopMs = std::chrono::duration_cast<std::chrono::milliseconds> (longestStop).count();
    RecordProperty ("longestMessageThreadStopMs", (int) stopMs);
    EXPECT_LT (stopMs, 1000) << "the message thread was parked while the export was waited for";

    hold.release();
    EXPECT_TRUE (testwait::until ("the held export thread to end", [&] { return hold.heldThreadHasEnded(); }));
}
