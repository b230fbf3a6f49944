#pragma once

#include "processor/VireluneProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The LEARN screen: what LEARN is doing, what it measured and how its checks ended.
// Stand-in until it draws: an empty component of its final name, so the window's
// layout and its tab handler are real.
class LearnView : public juce::Component
{
public:
    explicit LearnView (VireluneProcessor& p) : processor (p) {}

    VireluneProcessor& processor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LearnView)
};
