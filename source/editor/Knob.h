#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

// A knob's slider. Three gestures reset it (onReset) to what the current factory
// preset holds for its parameter: double-click, right-click and Ctrl-click, and
// none of them begins a drag.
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
