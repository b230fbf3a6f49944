#include "learn/LearnThread.h"
#include "learn/analysis/Analysis.h"

#include <algorithm>
#include <new>

void VireluneProcessor::watchLearnRecording()
{
    learnWatch.startTimerHz (20);
}

// Polled on the message thread while a live recording runs: the audio thread only
// moves the state from listening to analysing, and this side notices it.
void VireluneProcessor::LearnWatch::timerCallback()
{
    const auto state = (LearnState) owner.learnState.load();
    if (state == LearnState::listening)
        return;

    stopTimer();
    if (state == LearnState::analysing)
        owner.handleAsyncUpdate();
}

// Message thread: the end of a live recording (from the watch), a result handed over
// by the worker, or a state restore while LEARN runs.
void VireluneProcessor::handleAsyncUpdate()
{
    // A restored state belongs to another song or moment: the LEARN that ran before it
    // ends without touching it.
    if ((LearnState) learnState.load() != LearnState::idle && learnGenerationStarted != learnGeneration.load())
        stopLearn();

    if ((LearnState) learnState.load() == LearnState::analysing && learnThread == nullptr)
    {
        // The recording is complete and the audio thread no longer writes it: the
        // worker gets a copy, and the buffer stays for the next recording.
        const auto recorded = (std::size_t) std::min<std::uint64_t> (
            { learnWritePos.load(), learnTarget, (std::uint64_t) learnBuffer.size() });
        std::vector<float> audio;
        try
        {
            audio.assign (learnBuffer.begin(), learnBuffer.begin() + (std::ptrdiff_t) recorded);
        }
        catch (const std::bad_alloc&)
        {
            learnState.store ((int) LearnState::idle);
            auto failed = std::make_shared<virelune::learn::Result>();
            failed->message = virelune::learn::messages::outOfMemory;
            keepLearnResult (std::move (failed), learnGenerationStarted);
            return;
        }
        startLearnWorker (std::move (audio), preparedRate.load());
        return;
    }

    takeLearnResult();
}

void VireluneProcessor::startLearnWorker (std::vector<float> audio, double sampleRate)
{
    endLearnWorker();
    learnThread = std::make_unique<LearnThread> (learnShared, std::move (audio), sampleRate, readParameters (false),
                                                 learnGenerationStarted);
    if (! learnThread->startThread (juce::Thread::Priority::normal))
    {
        learnThread.reset();
        learnState.store ((int) LearnState::idle);
    }
}

void VireluneProcessor::takeLearnResult()
{
    std::shared_ptr<const virelune::learn::Result> result;
    std::uint64_t generation = 0;
    {
        const juce::ScopedLock guard (resultLock);
        result = std::move (pendingResult);
        pendingResult = nullptr;
        generation = pendingGeneration;
    }
    if (result == nullptr)
        return;

    // Only the worker that delivered ends its LEARN; a newer LEARN keeps running.
    if (learnThread != nullptr && learnThread->generation == generation)
    {
        endLearnWorker(); // it has handed its result over and is on its way out
        learnState.store ((int) LearnState::idle);
    }

    keepLearnResult (result, generation);
}

// A usable result becomes the learned one: the "Learned" child, the learned result and
// the breath under stateLock, where a restore on another thread cannot come between
// the check of the generation and the store; then the parameters, which notify the
// host and so are set with no lock held. Anything else becomes the failed result.
void VireluneProcessor::keepLearnResult (const std::shared_ptr<const virelune::learn::Result>& result,
                                         std::uint64_t generation)
{
    const bool usable = virelune::learn::isUsable (*result);
    const auto change = beginChange(); // the "Learned" child and the values it sets, as one
    {
        const juce::ScopedLock stateGuard (stateLock);
        if (generation != learnGeneration.load())
            return; // a newer LEARN or a restored state came after the one this is for

        if (usable)
        {
            storeLearned (*result);
            learnedBreath.store (result->sBreath);
        }
        const juce::ScopedLock resultGuard (resultLock);
        if (usable)
        {
            learnedResult = result;
            failedResult = nullptr;
        }
        else
        {
            failedResult = result;
        }
    }

    if (usable && generation == learnGeneration.load())
        setLearnedValues (result->sHarm, result->sSib, result->sDyn, result->sBreath);
}
