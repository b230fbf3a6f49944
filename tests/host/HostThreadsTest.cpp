// The built plug-ins driven the way a DAW's engine drives them through a freewheel
// export: the engine's own thread runs blocks of its sizes into port buffers of exactly
// the block's length (a mono track's input, the second output channel holding stale
// data), and switches between real time and freewheel between two blocks; a second
// thread moves parameters; the message thread runs the plug-ins' timers, saves the
// state and, holding the engine's process lock, prepares the plug-in again at another
// rate, which changes its latency. Every block must stay inside the buffers handed over.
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
// The engine's block sizes: its period, and the shorter and odd pieces it cuts a cycle
// into around a locate, a loop or an automation event.
const int blockSizes[] = { 1024, 1024, 1000, 24, 511, 513, 1, 1023, 17, 1007, 1024, 333, 691 };
constexpr int maxBlock = 1024;
constexpr int guardSamples = 64;
constexpr float guardValue = 12345.0f; // no block of audio holds it

// One block's port buffers: the block, then a guard that only an overrun would write.
struct PortBuffers
{
    std::vector<float> channels[2];
    float* pointers[2] {};

    void fill (const std::vector<float>& voice, std::size_t at, int n, float stale)
    {
        for (int c = 0; c < 2; ++c)
        {
            channels[c].assign ((std::size_t) (n + guardSamples), guardValue);
            pointers[c] = channels[c].data();
        }
        for (int i = 0; i < n; ++i)
        {
            channels[0][(std::size_t) i] = voice[(at + (std::size_t) i) % voice.size()];
            channels[1][(std::size_t) i] = stale;
        }
    }

    bool guardsIntact (int n) const
    {
        for (const auto& channel : channels)
            for (int i = n; i < n + guardSamples; ++i)
                if (channel[(std::size_t) i] != guardValue)
                    return false;
        return true;
    }

    bool blockFinite (int n) const
    {
        for (const auto& channel : channels)
            for (int i = 0; i < n; ++i)
                if (! std::isfinite (channel[(std::size_t) i]))
                    return false;
        return true;
    }
};

struct EngineTally
{
    std::atomic<int> blocks { 0 };
    std::atomic<int> overruns { 0 };
    std::atomic<int> nonFinite { 0 };
    std::atomic<int> freewheelSwitches { 0 };
    std::atomic<double> energy { 0.0 };
};

class HostThreads : public ::testing::TestWithParam<const char*>
{
protected:
    testhost::Lv2Home lv2Home;
};

TEST_P (HostThreads, ExportWithFreewheelParameterAndLatencyChanges)
{
    juce::String error;
    auto plugin = testhost::loadBuilt (GetParam(), 48000.0, maxBlock, error);
    ASSERT_NE (plugin, nullptr) << error;

    // A mono track: one input, the plug-in's two outputs.
    juce::AudioProcessor::BusesLayout monoToStereo;
    monoToStereo.inputBuses.add (juce::AudioChannelSet::mono());
    monoToStereo.outputBuses.add (juce::AudioChannelSet::stereo());
    plugin->setBusesLayout (monoToStereo);
    ASSERT_EQ (plugin->getTotalNumInputChannels(), 1);
    ASSERT_EQ (plugin->getTotalNumOutputChannels(), 2);
    plugin->prepareToPlay (48000.0, maxBlock);

    std::vector<juce::AudioProcessorParameter*> moved;
    for (const char* name : { "Doubles", "Timing", "Pitch", "Blend", "Output", "Stereo", "Pair Mode", "Lead On",
                              "Drive", "Low Cut", "Mic Double 1", "Harmonics", "Mono Check" })
        if (auto* p = testhost::parameterNamed (*plugin, name))
            moved.push_back (p);
    ASSERT_GE (moved.size(), 10u);

    const auto voice = testsignals::sungLine (48000.0, 4.0);
    constexpr int totalBlocks = 1800;
    std::mutex processLock; // the engine's: held for each block, and while the host prepares
    std::mutex setupLock;   // the host's own: its automation never runs into a re-instantiation
    std::atomic<bool> freewheel { false }, engineDone { false };
    // Every so many blocks the engine waits (with a deadline) until the message thread
    // has had its turn, so how many switches and prepares a run sees does not depend on
    // which thread a busy machine happens to run faster.
    constexpr int blocksPerTurn = 90, turnsPerPrepare = 4;
    std::atomic<int> turnAsked { 0 }, turnTaken { 0 };
    // Raised by the side that gave up waiting for the other: neither waits after that.
    std::atomic<bool> gaveUp { false };
    EngineTally tally;

    std::thread engine ([&]
    {
        PortBuffers ports;
        juce::MidiBuffer midi;
        std::size_t at = 0;
        for (int b = 0; b < totalBlocks; ++b)
        {
            const int n = blockSizes[(std::size_t) b % std::size (blockSizes)];
            if (b > 0 && b % blocksPerTurn == 0)
            {
                turnAsked.store (b);
                if (! gaveUp.load()
                    && ! testwait::until ("the message thread's turn", [&] { return turnTaken.load() >= b || gaveUp.load(); },
                                          [] { std::this_thread::sleep_for (std::chrono::microseconds (100)); }))
                    gaveUp.store (true);
            }
            {
                const std::lock_guard<std::mutex> lock (processLock);
                // The engine enters and leaves freewheel between two cycles.
                if (plugin->isNonRealtime() != freewheel.load())
                {
                    plugin->setNonRealtime (freewheel.load());
                    ++tally.freewheelSwitches;
                }
                ports.fill (voice, at, n, (float) (b % 7) * 0.1f - 0.3f);
                juce::AudioBuffer<float> buffer (ports.pointers, 2, n);
                plugin->processBlock (buffer, midi);
            }
            if (! ports.guardsIntact (n))
                ++tally.overruns;
            if (! ports.blockFinite (n))
                ++tally.nonFinite;
            double sum = 0.0;
            for (int i = 0; i < n; ++i)
                sum += (double) ports.channels[0][(std::size_t) i] * ports.channels[0][(std::size_t) i];
            tally.energy.store (tally.energy.load() + sum);
            at += (std::size_t) n;
            ++tally.blocks;
        }
        engineDone.store (true);
    });

    std::thread automation ([&]
    {
        std::mt19937 random (7);
        std::uniform_real_distribution<float> value (0.0f, 1.0f);
        while (! engineDone.load())
        {
            {
                const std::lock_guard<std::mutex> lock (setupLock);
                moved[(std::size_t) random() % moved.size()]->setValueNotifyingHost (value (random));
            }
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    // The message thread: timers and callbacks, the freewheel switch, state saves and,
    // every so many blocks, a new rate (and with it a new latency).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (10);
    int prepares = 0;
    double rate = 48000.0;
    while (! engineDone.load() && ! gaveUp.load())
    {
        if (std::chrono::steady_clock::now() >= deadline)
        {
            gaveUp.store (true);
            break;
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        const int asked = turnAsked.load();
        if (asked <= turnTaken.load())
            continue;

        freewheel.store (! freewheel.load());
        {
            // The host reads its own copies of the control ports for the state, so it
            // saves between two blocks.
            juce::MemoryBlock state;
            const std::lock_guard<std::mutex> lock (processLock);
            plugin->getStateInformation (state);
        }
        if ((asked / blocksPerTurn) % turnsPerPrepare == 0)
        {
            rate = rate == 48000.0 ? 44100.0 : 48000.0;
            const std::lock_guard<std::mutex> setup (setupLock);
            const std::lock_guard<std::mutex> lock (processLock);
            plugin->releaseResources();
            plugin->prepareToPlay (rate, maxBlock);
            ++prepares;
        }
        turnTaken.store (asked);
    }
    // The engine, which waits no more once either side gave up, plays its last blocks.
    const bool ended = testwait::until ("the engine's last blocks", [&] { return engineDone.load(); },
                                        [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (2); });
    const bool finished = ended && ! gaveUp.load();
    if (! ended)
        engineDone.store (true); // lets the automation thread end; the engine's own loop is bounded
    engine.join();
    automation.join();
    ASSERT_TRUE (finished) << "a side gave up waiting for the other";

    EXPECT_EQ (tally.blocks.load(), totalBlocks);
    EXPECT_EQ (tally.overruns.load(), 0) << "blocks that wrote past the buffers the host handed over";
    EXPECT_EQ (tally.nonFinite.load(), 0);
    EXPECT_GE (tally.freewheelSwitches.load(), 4);
    EXPECT_GE (prepares, 2);
    EXPECT_GT (tally.energy.load(), 1.0); // the voice came through

    // The latency the host reads follows the last rate (VST3 reports it asynchronously).
    {
        const std::lock_guard<std::mutex> lock (processLock);
        PortBuffers ports;
        ports.fill (voice, 0, maxBlock, 0.0f);
        juce::AudioBuffer<float> buffer (ports.pointers, 2, maxBlock);
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi); // LV2 reports it from a port
    }
    const int latency = rate == 48000.0 ? 7272 : 6681;
    EXPECT_TRUE (testwait::until ("the latency report", [&] { return plugin->getLatencySamples() == latency; },
                                  [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (5); }))
        << plugin->getLatencySamples();
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostThreads, ::testing::Values ("VST3", "LV2"));
} // namespace
