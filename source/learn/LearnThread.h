#pragma once

#include "processor/VireluneProcessor.h"

#include <atomic>
#include <vector>

// The worker that analyses a recording of the voice ("Virelune LEARN").
class VireluneProcessor::LearnThread : public juce::Thread
{
public:
    LearnThread (VireluneProcessor& owner, std::vector<float> audio, double sampleRate,
                 const virelune::Parameters& params);
    ~LearnThread() override;

    void run() override;

    std::atomic<bool> cancel { false };
    VireluneProcessor& owner;
    std::vector<float> audio;
    double sampleRate = 48000.0;
    virelune::Parameters params {};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LearnThread)
};
