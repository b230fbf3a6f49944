#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The drawing of every framework control of the editor: text buttons with an LED or a
// lit brass face, rotary knobs, their value boxes, combo boxes with their menus, and
// tooltips; plus the panel screw. Controls pick their variant through component
// properties (below). Message thread only; holds no state between calls.
class BrocaraLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // Component properties read here. For "lit", "noled" and "arrow" only their
    // presence counts ("arrow" holds the direction, -1 or +1).
    static constexpr const char* knobStyleProperty = "kvs_knobStyle";   // "brass", else steel
    static constexpr const char* limitProperty = "kvs_limit";           // the arc turns coral above it
    static constexpr const char* learnValueProperty = "kvs_learnValue"; // LEARN's mark on the knob
    static constexpr const char* litProperty = "lit";                   // toggled on: brass face, no LED
    static constexpr const char* ledProperty = "led";                   // LED colour as 32-bit ARGB
    static constexpr const char* noLedProperty = "noled";
    static constexpr const char* arrowProperty = "arrow";

    BrocaraLookAndFeel();
    ~BrocaraLookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    juce::Font getPopupMenuFont() override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float startAngle, float endAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // A panel screw; `angle` is a plain mathematical angle of its slot (x = cos, y = sin).
    static void drawScrew (juce::Graphics&, juce::Point<float> centre, float angle, float);

    // The measures of a knob drawn in (x, y, width, height); every length follows from
    // its diameter. Angles run clockwise from the top.
    struct KnobGeometry
    {
        float diameter = 0.0f;   // D: the smaller side less 18
        float radius = 0.0f;     // R = D / 2, the outer edge of the ticks
        juce::Point<float> centre;
        int ticks = 0;           // 11 from D = 60, else 6
        float bandGap = 0.0f;    // between the ticks' outer radius and the band
        float bandWidth = 0.0f;
        float capRadius = 0.0f;  // the cap touches the band's inner edge

        bool drawn() const noexcept { return diameter >= 10.0f; }
        float bandRadius() const noexcept { return radius - bandGap - bandWidth * 0.5f; }
    };
    static KnobGeometry knobGeometry (int x, int y, int width, int height) noexcept;

    // The point at `angle` (clockwise from the top) and `radius` around `centre`.
    static juce::Point<float> pointAt (juce::Point<float> centre, float angle, float radius) noexcept;

    // Tooltips: the font, and the lines that `text` takes when wrapped into `width`.
    // The box grows a 16-pixel line for each line beyond the first, so it always
    // holds the whole text.
    static juce::Font tooltipFont();
    static juce::StringArray tooltipLines (const juce::String& text, float width);
    static constexpr int tooltipTextWidth = 296;
    static juce::Rectangle<int> tooltipSize (int textWidth, int numLines) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrocaraLookAndFeel)
};
