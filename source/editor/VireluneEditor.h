#pragma once

#include "processor/VireluneProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in's window. Until its own panels are in, it lists the parameters.
class VireluneEditor : public juce::GenericAudioProcessorEditor
{
public:
    explicit VireluneEditor (VireluneProcessor& p) : juce::GenericAudioProcessorEditor (p), processor (p) {}

    VireluneProcessor& processor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VireluneEditor)
};
