#pragma once

#include "editor/WheelSteps.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The current factory preset's name between two arrows. A click on the left quarter
// steps back, anywhere else forward; the wheel steps too. The editor does the step.
class PresetBar : public juce::Component,
                  public juce::SettableTooltipClient
{
public:
    PresetBar();
    ~PresetBar() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    // The step of a click at x on a bar `width` wide: -1 on the left quarter, else +1.
    static int stepAt (float x, int width) noexcept;

    std::function<void (int)> onStep; // -1 or +1
    juce::String text;                 // the preset name shown

private:
    WheelSteps wheelSteps;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
