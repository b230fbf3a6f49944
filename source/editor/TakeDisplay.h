#pragma once

#include "editor/WheelSteps.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The take number, 1 to 12, in the header of the COMPACT window. Dragging up or
// turning the wheel up moves to the next take, down to the previous; every step is
// one complete gesture on the parameter "take", whose value the display follows.
class TakeDisplay : public juce::Component,
                    public juce::SettableTooltipClient
{
public:
    static constexpr int firstTake = 1;
    static constexpr int lastTake = 12;
    static constexpr float dragStepPixels = 14.0f;

    explicit TakeDisplay (juce::RangedAudioParameter& takeParameter);
    ~TakeDisplay() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    // The step of a drag that began its current step at startY and is now at y:
    // +1 once the mouse has moved more than 14 pixels up, -1 more than 14 down, else 0.
    static int dragStep (float startY, float y) noexcept;

    // "01" to "12".
    static juce::String text (int take);

    // Asks for take `take`, kept within 1..12, as one gesture; nothing when unchanged.
    void request (int take);

    juce::ParameterAttachment attachment;
    int value = firstTake;
    float dragY = 0.0f;

private:
    WheelSteps wheelSteps;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TakeDisplay)
};
