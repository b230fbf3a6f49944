#include "editor/Knob.h"

#include <algorithm>
#include <cmath>

PresetSlider::~PresetSlider() = default;

void PresetSlider::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
    {
        if (onReset)
            onReset();
        return;
    }

    // The second press of a double-click starts no drag: the double-click resets the
    // knob, and a drag's gesture around that reset's own would nest two gestures.
    if (e.getNumberOfClicks() > 1)
        return;

    juce::Slider::mouseDown (e);
}

void PresetSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onReset)
        onReset();
}

juce::String positionText (double value)
{
    if (! std::isfinite (value))
        return "C";

    const auto steps = (int) std::round (std::min (std::abs (value - 50.0) * 2.0, 1.0e6));
    if (steps == 0)
        return "C";
    return juce::String (value < 50.0 ? "L " : "R ") + juce::String (steps);
}

double positionFromText (const juce::String& text)
{
    const auto upper = text.trim().toUpperCase();

    juce::String digits;
    for (auto c : upper)
        if (juce::CharacterFunctions::isDigit (c) || c == '.')
            digits << c;
    const double number = digits.getDoubleValue();

    switch (upper[0])
    {
        case 'C': return 50.0;
        case 'L': return 50.0 - number / 2.0;
        case 'R': return 50.0 + number / 2.0;
        default:  return number;
    }
}
