#pragma once

#include "processor/VireluneProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The TAKES screen: the twelve takes, the capture and the export.
// Stand-in until it draws: an empty component of its final name, so the window's
// layout and its tab handler are real.
class TakeView : public juce::Component
{
public:
    explicit TakeView (VireluneProcessor& p) : processor (p) {}

    VireluneProcessor& processor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TakeView)
};
