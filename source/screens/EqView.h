#pragma once

#include "processor/VireluneProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The EQ screen: the spectra of the voice and the doubles, with the band of the doubles' EQ.
// Stand-in until it draws: an empty component of its final name, so the window's
// layout and its tab handler are real.
class EqView : public juce::Component
{
public:
    explicit EqView (VireluneProcessor& p) : processor (p) {}

    VireluneProcessor& processor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqView)
};
