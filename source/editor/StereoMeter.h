#pragma once

#include "processor/VireluneProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Goniometer and correlation bar of the plug-in's output.
// Stand-in until it draws: an empty component of its final name, so the window's
// layout and its tab handler are real.
class StereoMeter : public juce::Component,
                    public juce::SettableTooltipClient
{
public:
    explicit StereoMeter (VireluneProcessor& p) : processorRef (p) {}

    VireluneProcessor& processorRef;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoMeter)
};
