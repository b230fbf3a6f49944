#pragma once

#include "processor/VireluneProcessor.h"

#include <atomic>
#include <cstdint>
#include <vector>

// The worker that analyses a recording of the voice ("Virelune LEARN"). It touches the
// processor only through learnProgress, resultLock with pendingResult, and the
// asynchronous update that announces its result.
class VireluneProcessor::LearnThread : public juce::Thread
{
public:
    static constexpr int stopWaitMs = 20000;

    LearnThread (VireluneProcessor& owner, std::vector<float> audio, double sampleRate,
                 const virelune::Parameters& params, std::uint64_t generation);
    // Raises the cancel flag and waits for the analysis to end (at most stopWaitMs).
    ~LearnThread() override;

    void run() override;

    std::atomic<bool> cancel { false }; // set on STOP or teardown; the analysis checks it between steps
    VireluneProcessor& owner;
    std::vector<float> audio;           // the mono voice; only this thread reads it once started
    double sampleRate = 48000.0;
    virelune::Parameters params {};     // the snapshot taken when the worker was made
    const std::uint64_t generation;     // the LEARN this analysis belongs to

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LearnThread)
};
