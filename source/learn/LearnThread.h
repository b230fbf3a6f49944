#pragma once

#include "processor/VireluneProcessor.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// What LEARN's worker shares with the processor. The worker holds its own share, so
// that a worker the processor had to let go of (see WorkerStop.h) can still write its
// progress and finish; it hands a result over only while the processor is there.
struct VireluneProcessor::LearnShared
{
    explicit LearnShared (VireluneProcessor& processor) : owner (&processor) {}

    // The worker's hand-over: the result into pendingResult under resultLock, then the
    // asynchronous update. Nothing when the processor is going.
    void handOver (std::shared_ptr<const virelune::learn::Result> result, std::uint64_t generation);

    // The processor is going: no hand-over reaches it after this returns.
    void forgetOwner();

    std::atomic<float> progress { 0.0f };
    int stopWaitMs = 20000; // how long a worker is waited for before it is let go

private:
    std::mutex ownerLock; // held for a hand-over, and to forget the owner
    VireluneProcessor* owner;
};

// The worker that analyses a recording of the voice ("Virelune LEARN"). It touches the
// processor only through its LearnShared: the progress, and the hand-over of its result.
class VireluneProcessor::LearnThread : public juce::Thread
{
public:
    LearnThread (std::shared_ptr<LearnShared> shared, std::vector<float> audio, double sampleRate,
                 const virelune::Parameters& params, std::uint64_t generation);
    // Only once the thread has ended (see VireluneProcessor::endLearnWorker).
    ~LearnThread() override;

    void run() override;

    std::atomic<bool> cancel { false }; // set on STOP or teardown; the analysis checks it between steps
    std::shared_ptr<LearnShared> shared; // the run takes it over, and lets go of it when it ends
    std::vector<float> audio;           // the mono voice; only this thread reads it once started
    double sampleRate = 48000.0;
    virelune::Parameters params {};     // the snapshot taken when the worker was made
    const std::uint64_t generation;     // the LEARN this analysis belongs to

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LearnThread)
};
