#pragma once

#include "processor/VireluneProcessor.h"
#include "ui/RawParameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Responses of the doubles' microphone models at the chosen distance, 20 Hz to 20 kHz
// over +-12 dB. Recomputed at 8 Hz only when a model, the number of doubles or the
// distance changed.
class MicResponseView : public juce::Component,
                        public juce::SettableTooltipClient,
                        private juce::Timer
{
public:
    static constexpr int pointCount = 72;

    explicit MicResponseView (VireluneProcessor& p);
    ~MicResponseView() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // Frequency of point j: 20 Hz to 20 kHz, logarithmically spaced.
    static double frequencyAt (int j) noexcept;

    // "RESPONSE · 47 @ 15 CM", or "RESPONSE · OFF" when neither curve is shown.
    static juce::String caption (int mic1, int mic2, bool show1, bool show2, float distanceCm);

    VireluneProcessor& processorRef;
    float curve1[pointCount] {};
    float curve2[pointCount] {};
    bool show1 = false;
    bool show2 = false;
    int lastMic1 = -1;
    int lastMic2 = -1;
    int lastVoices = -1;
    float lastDistance = -1.0f;
    juce::String label { "RESPONSE" };

private:
    RawParameter mic1, mic2, voices, distance;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MicResponseView)
};
