#include "learn/LearnThread.h"
#include "learn/analysis/Analysis.h"

#include <new>

void VireluneProcessor::LearnShared::handOver (std::shared_ptr<const virelune::learn::Result> result,
                                              std::uint64_t generation)
{
    const std::lock_guard<std::mutex> guard (ownerLock);
    if (owner == nullptr)
        return;
    {
        const juce::ScopedLock resultGuard (owner->resultLock);
        owner->pendingResult = std::move (result);
        owner->pendingGeneration = generation;
    }
    owner->triggerAsyncUpdate();
}

void VireluneProcessor::LearnShared::forgetOwner()
{
    const std::lock_guard<std::mutex> guard (ownerLock);
    owner = nullptr;
}

VireluneProcessor::LearnThread::LearnThread (std::shared_ptr<LearnShared> sharedWithOwner,
                                             std::vector<float> audioToAnalyse, double rate,
                                             const virelune::Parameters& snapshot, std::uint64_t generationToUse)
    : juce::Thread ("Virelune LEARN"),
      shared (std::move (sharedWithOwner)),
      audio (std::move (audioToAnalyse)),
      sampleRate (rate),
      params (snapshot),
      generation (generationToUse)
{
}

VireluneProcessor::LearnThread::~LearnThread()
{
    cancel.store (true);
    signalThreadShouldExit();
}

void VireluneProcessor::LearnThread::run()
{
    namespace learn = virelune::learn;

    // Held only while the run lasts: a worker that was let go frees what it shares
    // with the processor when it ends.
    const auto link = std::move (shared);

    // A TAKES capture may hold a whole song; the analysis hears only its busiest
    // minute, so only that part is kept while it runs (the result is the same).
    try
    {
        const auto stretch = learn::analysedStretch (audio.data(), audio.size(), sampleRate);
        if (stretch.length < audio.size())
        {
            const auto first = audio.begin() + (std::ptrdiff_t) stretch.offset;
            audio = std::vector<float> (first, first + (std::ptrdiff_t) stretch.length);
        }
    }
    catch (const std::bad_alloc&)
    {
        // The analysis takes the same part of the whole recording itself.
    }

    auto result = std::make_shared<const learn::Result> (
        learn::run (audio, sampleRate, params, &cancel, &link->progress));
    std::vector<float>().swap (audio); // a worker that was let go keeps no recording

    if (threadShouldExit() || cancel.load())
        return; // STOP or destruction: nobody waits for this result

    link->handOver (std::move (result), generation);
}
