#pragma once

#include <juce_core/juce_core.h>

// The texts parameters show, and the parsers that read those texts back when a user
// types them into a host's generic editor. Every text a parameter shows parses back
// to a value that shows the same text.
namespace virelune::valuetext
{

// decimals 0 means the shortest general form with at most six significant digits.
juce::String unitText (float value, int decimals, const juce::String& unit);
juce::String frequencyText (float value, bool offAtLow, bool offAtHigh);
juce::String centimetreText (float value);

// Parsers return fallback for a text that holds no finite number.
// floor is what "-inf" reads as; "Off" reads as min (offAtLow) or max (offAtHigh).
float parseUnitText (const juce::String& text, float floor, float fallback);
float parseFrequencyText (const juce::String& text, float min, float max, bool offAtLow, bool offAtHigh, float fallback);

} // namespace virelune::valuetext
