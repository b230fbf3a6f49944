#pragma once

#include "processor/VireluneProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

namespace testplugin
{

// A host's play head: playing from a settable song position, or stopped.
class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! present)
            return {};
        PositionInfo info;
        info.setIsPlaying (playing);
        if (hasTime)
            info.setTimeInSamples (timeInSamples);
        return info;
    }

    bool present = true;
    bool playing = true;
    bool hasTime = true;
    juce::int64 timeInSamples = 0;
};

// A processor as a host sets it up: a layout, a play head and prepareToPlay.
struct ProcessorRig
{
    explicit ProcessorRig (double rate = 48000.0, int blockSize = 512, int inputs = 1, int outputs = 2);

    // Processes one block of `input` (mono, copied to every input channel) and
    // advances the play head when it is playing. Returns the block's output.
    juce::AudioBuffer<float> process (const float* input, int numSamples, bool bypassed = false);

    // The same with each input channel's own samples: `inputs` holds numInputs pointers.
    juce::AudioBuffer<float> processChannels (const float* const* inputs, int numSamples, bool bypassed = false);

    // Sets a parameter from a value in its own units, as a host's automation does.
    void set (const char* id, float value);

    std::unique_ptr<VireluneProcessor> processor;
    FakePlayHead playHead;
    int numInputs, numOutputs;
};

} // namespace testplugin
