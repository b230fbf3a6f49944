#pragma once

#include "processor/VireluneProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The SCOPE screen: the pitch of the lead and the doubles over the last seconds.
// Stand-in until it draws: an empty component of its final name, so the window's
// layout and its tab handler are real.
class PitchView : public juce::Component
{
public:
    explicit PitchView (VireluneProcessor& p) : processor (p) {}

    VireluneProcessor& processor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchView)
};
