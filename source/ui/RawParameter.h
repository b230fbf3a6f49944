#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The raw value of one parameter, for the editor's timers on the message thread: read
// without a lock, found once by its ID. A host's saved song can leave a value that is
// not a number; it reads as the parameter's default, so no view ever turns NaN into an
// index or a position.
class RawParameter
{
public:
    RawParameter (juce::AudioProcessorValueTreeState& state, const char* id);

    // In the parameter's own units.
    float load() const noexcept;

    // Truncated towards zero and limited to lo..hi (a choice's index, a count).
    int index (int lo, int hi) const noexcept;

private:
    std::atomic<float>* value = nullptr;
    float fallback = 0.0f;
};

// The current value of a parameter in its own units, or its default when the stored
// value is not a number.
float currentValue (const juce::RangedAudioParameter& parameter) noexcept;

// A value in a parameter's own units, set as one change gesture (begin, set, end).
void setAsGesture (juce::RangedAudioParameter& parameter, float value);
