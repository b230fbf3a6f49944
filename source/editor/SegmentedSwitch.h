#pragma once

#include "editor/WheelSteps.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// Shows a choice parameter as labelled segments side by side (or stacked) inside a
// single rounded frame, with the chosen segment lit brass. Each click or wheel step is
// its own begin/end gesture for the host; what is lit always comes back from the
// parameter via the attachment, never from the click itself.
class SegmentedSwitch : public juce::Component,
                        public juce::SettableTooltipClient
{
public:
    SegmentedSwitch (juce::AudioProcessorValueTreeState& state, const char* paramId, juce::StringArray items, bool vertical);
    ~SegmentedSwitch() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    // Segment i in local coordinates.
    juce::Rectangle<float> segment (int i) const;

    // The segment a parameter value (in its own units, the choice index) shows.
    static int indexFor (float value, int numItems) noexcept;

    // Segment i of `widths.size()` segments filling width by height: rows of equal
    // height when vertical, else a row whose widths are the natural widths scaled to
    // fill the width exactly.
    static juce::Rectangle<float> segmentOf (const std::vector<float>& naturalWidths, bool vertical,
                                             float width, float height, int i);

    // The natural width of each text: its width in the selected segment's font, rounded
    // up, plus 12.
    static std::vector<float> naturalWidths (const juce::StringArray& items);

    juce::StringArray items;
    bool vertical = false;
    int index = 0;
    juce::ParameterAttachment attachment;

private:
    void select (int i);
    void parameterChanged (float value);

    std::vector<float> widths;
    WheelSteps wheelSteps;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentedSwitch)
};
