// The built plug-ins made, played, reprogrammed and deleted again and again from the
// host's own thread, which is not the plug-in's message thread: on Linux both wrappers
// run a message thread of their own, where the plug-in's parameter state flushes its
// tree on a timer. An automation thread keeps moving parameters until the moment of
// teardown, so that timer is always due. Under ThreadSanitizer nothing may be
// reported; under the address sanitizer nothing may be used after it was freed.
//
// The host keeps to each format's rules for its own side: it saves and restores
// between two blocks (the framework's LV2 host reads and writes its port copies
// there), and an LV2 program, which is a preset's state, is loaded the same way.
#include "BuiltPlugins.h"
#include "support/Signals.h"
#include "support/Waiting.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int lifetimes = 40;

// A thread that runs `step` until stopped, with a deadline so that a hung plug-in
// ends the test instead of holding it.
class Loop
{
public:
    template <typename Step>
    explicit Loop (Step step)
        : thread ([this, step]() mutable
          {
              const auto until = std::chrono::steady_clock::now() + std::chrono::minutes (2);
              while (! stopping.load() && std::chrono::steady_clock::now() < until)
                  step();
          })
    {
    }

    ~Loop() { stop(); }

    void stop()
    {
        stopping.store (true);
        if (thread.joinable())
            thread.join();
    }

private:
    std::atomic<bool> stopping { false };
    std::thread thread;
};

// One block of the voice from `at` through the plug-in, as a host's audio thread plays
// it (under `processLock`, which the host's own calls may take between blocks). Counts
// the samples that came out non-finite.
int playBlock (juce::AudioPluginInstance& plugin, const std::vector<float>& voice, std::size_t& at,
               std::mutex& processLock)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int i = 0; i < blockSize; ++i)
        buffer.setSample (0, i, voice[(at + (std::size_t) i) % voice.size()]);
    buffer.copyFrom (1, 0, buffer, 0, 0, blockSize);
    juce::MidiBuffer midi;
    {
        const std::lock_guard<std::mutex> lock (processLock);
        plugin.processBlock (buffer, midi);
    }
    int nonFinite = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                ++nonFinite;
    at += (std::size_t) blockSize;
    std::this_thread::sleep_for (std::chrono::microseconds (500));
    return nonFinite;
}

// The host saves the plug-in's state and gives it back, between two blocks.
void restoreItsOwnState (juce::AudioPluginInstance& plugin, std::mutex& processLock)
{
    const std::lock_guard<std::mutex> lock (processLock);
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    plugin.setStateInformation (state.getData(), (int) state.getSize());
}

// The plug-in's window, shown on the desktop as a host shows it; null when it has none.
std::unique_ptr<juce::AudioProcessorEditor> openWindow (juce::AudioPluginInstance& plugin)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor != nullptr)
    {
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
    return editor;
}

struct LifetimeTally
{
    int made = 0;
    int wrongPrograms = 0;
    std::atomic<int> blocks { 0 };
    std::atomic<int> nonFinite { 0 };
};

class HostLifetimeThreads : public ::testing::TestWithParam<const char*>
{
protected:
    testhost::Lv2Home lv2Home;
};

TEST_P (HostLifetimeThreads, MadePlayedReprogrammedAndDeletedFromTheHostsThread)
{
    const auto voice = testsignals::sungLine (rate, 2.0);
    LifetimeTally tally;

    for (int life = 0; life < lifetimes; ++life)
    {
        juce::String error;
        auto plugin = testhost::loadBuilt (GetParam(), rate, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;
        ++tally.made;
        plugin->prepareToPlay (rate, blockSize);

        std::vector<juce::AudioProcessorParameter*> moved;
        for (const char* name : { "Doubles", "Timing", "Pitch", "Harmonics", "Drive", "Low Cut", "Output" })
            if (auto* p = testhost::parameterNamed (*plugin, name))
                moved.push_back (p);
        ASSERT_GE (moved.size(), 5u);

        std::mutex processLock; // held for each block, and by the host's calls that need one between blocks
        const bool programsBetweenBlocks = juce::String (GetParam()) == "LV2";
        std::size_t at = (std::size_t) life * 977;
        Loop audio ([&]
        {
            tally.nonFinite += playBlock (*plugin, voice, at, processLock);
            ++tally.blocks;
        });

        std::mt19937 random ((unsigned) life);
        Loop automation ([&]
        {
            std::uniform_real_distribution<float> value (0.0f, 1.0f);
            moved[(std::size_t) random() % moved.size()]->setValueNotifyingHost (value (random));
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        });

        // The host's own thread: programs picked, the state saved and given back, as a
        // user does in the host's window while the song plays.
        for (int turn = 0; turn < 3; ++turn)
        {
            const int program = (life + turn) % std::max (1, plugin->getNumPrograms());
            {
                std::unique_lock<std::mutex> lock (processLock, std::defer_lock);
                if (programsBetweenBlocks)
                    lock.lock();
                plugin->setCurrentProgram (program);
            }
            if (plugin->getCurrentProgram() != program)
                ++tally.wrongPrograms;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        restoreItsOwnState (*plugin, processLock);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        // The host stops playing and deletes the plug-in at once; the automation stops
        // only then, so the plug-in's timer has changes to write while it goes.
        audio.stop();
        plugin->releaseResources();
        automation.stop();
        plugin.reset();
    }

    EXPECT_EQ (tally.made, lifetimes);
    EXPECT_EQ (tally.wrongPrograms, 0);
    EXPECT_GT (tally.blocks.load(), 0);
    EXPECT_EQ (tally.nonFinite.load(), 0);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostLifetimeThreads, ::testing::Values ("VST3", "LV2"));
} // namespace

// With its window open, a VST3's messages run on the host's own thread (the wrapper
// hands its message loop to the host's run loop): the host's program changes and
// restores then come from the message thread itself, while audio runs on another.
TEST (HostWindowThreads, Vst3ReprogrammedAndRestoredWithItsWindowOpen)
{
    juce::String error;
    auto plugin = testhost::loadBuilt ("VST3", rate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (rate, blockSize);

    const auto voice = testsignals::sungLine (rate, 2.0);
    std::mutex processLock;
    std::size_t at = 0;
    std::atomic<int> nonFinite { 0 };
    Loop audio ([&] { nonFinite += playBlock (*plugin, voice, at, processLock); });

    auto editor = openWindow (*plugin);
    ASSERT_NE (editor, nullptr);

    int wrongPrograms = 0;
    for (int turn = 0; turn < 12; ++turn)
    {
        const int program = turn % std::max (1, plugin->getNumPrograms());
        plugin->setCurrentProgram (program);
        if (plugin->getCurrentProgram() != program)
            ++wrongPrograms;
        if (turn % 4 == 3)
            restoreItsOwnState (*plugin, processLock);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    audio.stop();
    plugin->releaseResources();
    plugin.reset();

    EXPECT_EQ (wrongPrograms, 0);
    EXPECT_EQ (nonFinite.load(), 0);
}

// With its window open, the plug-in's messages run on the host's UI thread, and a host
// may call from another thread while that UI thread waits for the call (as it loads a
// song). Nobody runs the plug-in's messages then, so a call that waits for its message
// thread waits in vain: each call returns at once, the host reads back what it asked
// for, and the plug-in catches up once the UI thread runs again. (Program changes only:
// the framework's own host takes its message thread to save or restore a VST3.)
class HostWindowThreadsWaiting : public ::testing::TestWithParam<const char*>
{
protected:
    testhost::Lv2Home lv2Home;
};

TEST_P (HostWindowThreadsWaiting, CallsWhileTheWindowsThreadWaitsForThem)
{
    juce::String error;
    auto plugin = testhost::loadBuilt (GetParam(), rate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (rate, blockSize);
    auto editor = openWindow (*plugin);
    ASSERT_NE (editor, nullptr);

    double slowestSeconds = 0.0;
    int wrongPrograms = 0, program = 0;
    for (int turn = 0; turn < 4; ++turn)
    {
        program = 1 + turn % 3;
        std::atomic<double> seconds { 0.0 };
        std::atomic<bool> heard { false };
        testwait::Worker host ([&]
        {
            const auto start = std::chrono::steady_clock::now();
            plugin->setCurrentProgram (program);
            seconds.store (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
            heard.store (plugin->getCurrentProgram() == program);
        });
        ASSERT_TRUE (host.join ("the host's calls")); // the UI thread runs nothing meanwhile
        slowestSeconds = std::max (slowestSeconds, seconds.load());
        wrongPrograms += heard.load() ? 0 : 1;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    }
    RecordProperty ("slowestCallMs", (int) (slowestSeconds * 1000.0));

    // Each call is told at once; a call that waited for the message thread took seconds.
    EXPECT_LT (slowestSeconds, 2.0);
    EXPECT_EQ (wrongPrograms, 0);
    EXPECT_TRUE (testwait::until ("the plug-in to load the last program", [&] { return plugin->getCurrentProgram() == program; },
                                  [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (10); }));

    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    plugin->releaseResources();
    plugin.reset();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostWindowThreadsWaiting, ::testing::Values ("VST3", "LV2"));
