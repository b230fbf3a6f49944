#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The bar that opens and closes the Tweaking panel, with a badge counting the fine
// controls that differ from the preset and a line that says so.
class TweakTab : public juce::Component,
                 public juce::SettableTooltipClient
{
public:
    TweakTab();
    ~TweakTab() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // "26 FINE CONTROLS  ·  3 DIFFER FROM THE PRESET", or "... ALL AT THE PRESET".
    static juce::String summary (int count);

    std::function<void()> onClick;
    int count = 0;     // fine controls that differ from the preset
    bool open = false; // the Tweaking panel is open

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TweakTab)
};
