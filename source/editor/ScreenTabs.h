#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The four screens of the band above the panels.
struct ScreenTab
{
    enum : int
    {
        scope = 0,
        takes = 1,
        eq = 2,
        learn = 3
    };
};

// The selector of the four screens: SCOPE, TAKES, EQ, LEARN side by side.
class ScreenTabs : public juce::Component,
                   public juce::SettableTooltipClient
{
public:
    ScreenTabs();
    ~ScreenTabs() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // The tab under x in tabs `width` wide, or -1 when they have no width.
    static int tabAt (float x, int width) noexcept;

    int current = ScreenTab::scope;
    std::function<void (int)> onChange; // after a click that changed the tab

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScreenTabs)
};
