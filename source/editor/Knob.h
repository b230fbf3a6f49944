#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

// A knob's slider. A double-click, a right-click or a Ctrl-click puts the knob back to
// the value the current factory preset gives its parameter (onReset); none of them
// starts a drag.
class PresetSlider : public juce::Slider
{
public:
    PresetSlider() = default;
    ~PresetSlider() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    std::function<void()> onReset;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSlider)
};

// One knob of the window and its binding. The attachment is declared after the slider,
// so it goes first and never outlives it.
struct EditorKnob
{
    PresetSlider slider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};

// The texts of the position knobs, whose value runs from 0 (hard left) through 50
// (centre) to 100 (hard right): "L 100", "C", "R 40". Reading accepts "L", "R" or "C"
// with a number in the same scale, in any case, or the bare value 0 to 100.
juce::String positionText (double value);
double positionFromText (const juce::String& text);
