#include "learn/LearnThread.h"
#include "learn/analysis/Analysis.h"

#include <new>

VireluneProcessor::LearnThread::LearnThread (VireluneProcessor& ownerToUse, std::vector<float> audioToAnalyse,
                                             double rate, const virelune::Parameters& snapshot,
                                             std::uint64_t generationToUse)
    : juce::Thread ("Virelune LEARN"),
      owner (ownerToUse),
      audio (std::move (audioToAnalyse)),
      sampleRate (rate),
      params (snapshot),
      generation (generationToUse)
{
}

VireluneProcessor::LearnThread::~LearnThread()
{
    cancel.store (true);
    stopThread (stopWaitMs);
}

void VireluneProcessor::LearnThread::run()
{
    namespace learn = virelune::learn;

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
        learn::run (audio, sampleRate, params, &cancel, &owner.learnProgress));

    if (threadShouldExit() || cancel.load())
        return; // STOP or destruction: nobody waits for this result

    {
        const juce::ScopedLock guard (owner.resultLock);
        owner.pendingResult = std::move (result);
        owner.pendingGeneration = generation;
    }
    owner.triggerAsyncUpdate();
}
