/*
 * Sets up a processor with a bus layout and a play head, then runs audio through it one block at a
 * time. The constructor also prepares it, so blocks can follow at once. The mono `process` hands
 * its input to `processChannels`, which does the work.
 */
#include "plugin_support/ProcessorFixture.h"

#include "plugin_support/ParameterAccess.h"

namespace testplugin
{

ProcessorRig::ProcessorRig (double rate, int blockSize, int inputs, int outputs)
    : processor (std::make_unique<VireluneProcessor>()), numInputs (inputs), numOutputs (outputs)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (inputs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    layout.outputBuses.add (outputs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    processor->setBusesLayout (layout);
    processor->setPlayHead (&playHead);
    processor->setRateAndBufferSizeDetails (rate, blockSize);
    processor->prepareToPlay (rate, blockSize);
}

juce::AudioBuffer<float> ProcessorRig::process (const float* input, int numSamples, bool bypassed)
{
    const float* inputs[] { input, input };
    return processChannels (input != nullptr ? inputs : nullptr, numSamples, bypassed);
}

juce::AudioBuffer<float> ProcessorRig::processChannels (const float* const* inputs, int numSamples, bool bypassed)
{
    // The processor works in place, so the buffer needs the larger channel count: one input and
    // two outputs take two channels. Null inputs leave it cleared, which plays silence.
    juce::AudioBuffer<float> buffer (std::max (numInputs, numOutputs), numSamples);
    buffer.clear();
    for (int c = 0; c < numInputs; ++c)
        if (inputs != nullptr)
            buffer.copyFrom (c, 0, inputs[c], numSamples);

    juce::MidiBuffer midi;
    if (bypassed)
        processor->processBlockBypassed (buffer, midi);
    else
        processor->processBlock (buffer, midi);

    // Moved on only after the block, so the processor sees the position of the block's first
    // sample.
    if (playHead.playing)
        playHead.timeInSamples += numSamples;
    return buffer;
}

void ProcessorRig::set (const char* id, float value)
{
    setValue (*processor, id, value);
}

} // namespace testplugin
