#pragma once

#include "processor/VireluneProcessor.h"
#include "ui/CachedLayer.h"
#include "ui/ShowingCheck.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Goniometer and correlation bar of the plug-in's output. Copies the engine's newest
// goniometer points and its correlation at 20 Hz, without a lock, and paints from the
// copy only.
class StereoMeter : public juce::Component,
                    public juce::SettableTooltipClient,
                    private juce::Timer
{
public:
    static constexpr int maxPoints = 96;

    explicit StereoMeter (VireluneProcessor& p);
    ~StereoMeter() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // Where a point (left, right), scaled to its peak, is drawn relative to the centre
    // of a circle of `radius`: x to the right, y upwards. Mid runs up, side to the right.
    static juce::Point<float> pointOffset (float left, float right, float radius) noexcept;

    // The filled part of the correlation bar of a meter `width` by `height`: from the
    // centre to the value.
    static juce::Rectangle<float> correlationFill (float width, float height, float correlation) noexcept;

    // "+0.25", "-0.50".
    static juce::String correlationText (float correlation);

    // What the last timer call repainted, or would have had the meter been showing: the
    // points where they were and where they are, and the bar with its readout.
    const juce::RectangleList<int>& lastChanges() const noexcept { return changes; }

    VireluneProcessor& processorRef;
    float leftPoints[maxPoints] {};  // oldest first, divided by their common peak
    float rightPoints[maxPoints] {};
    int pointCount = 0;
    float correlation = 1.0f;

private:
    static constexpr float frameCorner = 4.0f;
    // The box covers every pixel this far inside, and all but its outermost row along the
    // middle of its top and bottom: its corners are rounded with this radius.
    static constexpr int frameInset = 4;

    struct Circle
    {
        float cx, cy, radius;
    };
    static Circle circleFor (float w, float h) noexcept;
    static juce::Rectangle<float> pointSquare (juce::Point<float> centre) noexcept;
    // All that the points, the bar and the readout can change.
    juce::Rectangle<int> movingArea() const;
    juce::RectangleList<int> changedArea();
    void paintFrame (juce::Graphics& g) const;

    juce::Rectangle<int> lastPoints; // the points' area at the last timer call
    juce::RectangleList<int> changes;
    CachedLayer frame { frameCorner };
    ShowingCheck showing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoMeter)
};
