#pragma once

#include "engine/Parameters.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace virelune
{
// A rendered pair of sample vectors.
struct RenderedDoubles
{
    std::vector<float> left;
    std::vector<float> right;
};
} // namespace virelune

// Renders chosen takes of the doubles offline and writes them as WAV files on its
// own thread. The TAKES screen polls its status text.
class TakeExporter : public juce::Thread
{
public:
    enum class Mode
    {
        mix = 0,
        eachDouble = 1,
        mixAndEach = 2
    };

    struct Job
    {
        virelune::Parameters params {};
        double sampleRate = 48000.0;
        std::vector<float> audio;
        std::int64_t start = 0;
        std::int32_t takes = 0;
        Mode mode = Mode::mix;
        juce::File folder;
    };

    TakeExporter();
    ~TakeExporter() override;

    void run() override;
    void cancel();
    juce::String getStatus() const;

    Job job;
    std::atomic<bool> running { false };
    std::atomic<bool> cancelled { false };
    juce::CriticalSection statusLock;
    juce::String status;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TakeExporter)
};
