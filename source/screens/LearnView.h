#pragma once

#include "processor/VireluneProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// The LEARN screen. A status line follows LearnState (listening or analysing with a
// percentage, else the last run's message or a prompt); beside it sit the "learnsec"
// combo box and the button that restores the learned values. When the processor holds
// a usable result, the rest of the screen tabulates it: the measured voice, what LEARN
// set, and each check's reading against its limit, coloured by pass or fail.
class LearnView : public juce::Component,
                  private juce::Timer
{
public:
    explicit LearnView (VireluneProcessor& p);
    ~LearnView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    struct Line
    {
        juce::String text;
        juce::Colour colour;
    };

    // The status line for a state, its progress (0..1) and the results; either result
    // may be null.
    static Line status (LearnState state, float progress, const virelune::learn::Result* learned,
                        const virelune::learn::Result* failed);

    // One row of the table of measures and set values.
    struct Row
    {
        float x = 0.0f, y = 0.0f;
        juce::String label, value;
        juce::Colour colour;
    };
    static std::vector<Row> rows (const virelune::learn::Result& result);

    // "FAIL  0.82   (max 0.70)", in brass when met and coral when not.
    static Line checkLine (const virelune::learn::Check& check);

    // "NONE" up to 4 cents, else "5 ct".
    static juce::String vibratoText (double cents);

    // The height given to each of n checks on a screen `height` high.
    static float checkPitch (float height, int checks) noexcept;

    VireluneProcessor& processor;
    juce::ComboBox learnTime;
    juce::TextButton backButton { "BACK TO LEARNED VALUES" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> learnTimeAttachment;
    // What a paint draws, copied at the last tick.
    int lastState = -1;
    float learnProgress = 0.0f;
    std::shared_ptr<const virelune::learn::Result> learned;
    std::shared_ptr<const virelune::learn::Result> failed;

private:
    void paintResult (juce::Graphics& g, const virelune::learn::Result& result);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LearnView)
};
