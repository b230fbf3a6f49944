/*
 * Reads and writes plug-in parameters in their own units, putting the default in place of a stored
 * value that is not finite. The constructor looks up the value and its default once, so a later
 * read is a single atomic load.
 */
#include "ui/RawParameter.h"

#include <cmath>

namespace
{
float defaultOf (const juce::RangedAudioParameter& parameter) noexcept
{
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}
} // namespace

RawParameter::RawParameter (juce::AudioProcessorValueTreeState& state, const char* id)
    : value (state.getRawParameterValue (id))
{
    // An ID the state does not know leaves the fallback at 0, which load() then returns.
    if (const auto* parameter = state.getParameter (id))
        fallback = defaultOf (*parameter);
}

float RawParameter::load() const noexcept
{
    if (value == nullptr)
        return fallback;
    const float v = value->load (std::memory_order_relaxed);
    return std::isfinite (v) ? v : fallback;
}

// With limits 0 and 3, a value of 2.9 gives 2 and 1e12 gives 3.
int RawParameter::index (int lo, int hi) const noexcept
{
    // Limited as a float first: a huge value would not fit an int.
    return (int) juce::jlimit ((float) lo, (float) hi, load());
}

float currentValue (const juce::RangedAudioParameter& parameter) noexcept
{
    const float v = parameter.convertFrom0to1 (parameter.getValue());
    return std::isfinite (v) ? v : defaultOf (parameter);
}

void setAsGesture (juce::RangedAudioParameter& parameter, float value)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    parameter.endChangeGesture();
}
