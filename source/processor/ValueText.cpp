/*
 * Turns parameter values into display text and typed text back into values. Both parsers test for
 * their special words first, then share one number reader that ignores whatever follows the
 * number, so a unit may be present or missing. Nothing here clamps a parsed number to a range.
 */
#include "processor/ValueText.h"

#include <cfenv>
#include <cmath>
#include <cstdio>

namespace virelune::valuetext
{

namespace
{
juce::String withUnit (const juce::String& number, const juce::String& unit)
{
    return unit.isEmpty() ? number : number + " " + unit;
}

bool readNumber (const juce::String& text, double& number)
{
    const auto trimmed = text.trim();
    const auto start = trimmed.getCharPointer();
    auto end = start;
    number = juce::CharacterFunctions::readDoubleValue (end);
    // An unmoved end means no number was read; the finite test also rejects "nan" and "inf".
    return end != start && std::isfinite (number);
}
} // namespace

juce::String unitText (float value, int decimals, const juce::String& unit)
{
    if (unit == "dB" && value <= -59.9f)
        return "-inf dB";

    // Values that would round to zero lose their sign: with one decimal, -0.04 is under 0.05 and
    // shows "0.0", not "-0.0".
    if (std::abs (value) < 0.5 * std::pow (10.0, -decimals))
        value = 0.0f;

    if (decimals >= 1)
        return withUnit (juce::String (value, decimals), unit);

    char general[32];
    std::snprintf (general, sizeof (general), "%.6g", (double) value);
    return withUnit (general, unit);
}

juce::String frequencyText (float value, bool offAtLow, bool offAtHigh)
{
    if ((offAtLow && value <= 21.0f) || (offAtHigh && value >= 19000.0f))
        return "Off";

    // 1500 shows "1.50 kHz", 12500 "12.5 kHz".
    if (value >= 1000.0f)
        return juce::String (value / 1000.0f, value < 10000.0f ? 2 : 1) + " kHz";

    // Halves go to the even neighbour, whatever rounding mode the host left set.
    const int previousMode = std::fegetround();
    std::fesetround (FE_TONEAREST);
    const auto whole = std::nearbyint (value);
    std::fesetround (previousMode);
    return juce::String ((int) whole) + " Hz";
}

juce::String centimetreText (float value)
{
    return juce::String (value, 1) + " cm";
}

float parseUnitText (const juce::String& text, float floor, float fallback)
{
    const auto trimmed = text.trim();
    // Must come before readNumber, which refuses infinities and would yield fallback.
    if (trimmed.startsWithIgnoreCase ("-inf"))
        return floor;

    double number = 0.0;
    return readNumber (trimmed, number) ? (float) number : fallback;
}

float parseFrequencyText (const juce::String& text, float min, float max, bool offAtLow, bool offAtHigh, float fallback)
{
    const auto trimmed = text.trim();
    if (trimmed.equalsIgnoreCase ("off"))
    {
        // The low end wins when both flags are set.
        if (offAtLow)
            return min;
        if (offAtHigh)
            return max;
        return fallback;
    }

    double number = 0.0;
    if (! readNumber (trimmed, number))
        return fallback;

    // A k anywhere scales by 1000: "1.5k" gives 1500, "80 Hz" stays 80.
    const bool kilo = trimmed.containsChar ('k') || trimmed.containsChar ('K');
    return (float) (kilo ? number * 1000.0 : number);
}

} // namespace virelune::valuetext
