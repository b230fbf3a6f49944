#include "editor/StereoMeter.h"

#include "ui/OpaqueInside.h"
#include "ui/Theme.h"

#include <algorithm>
#include <cmath>

StereoMeter::StereoMeter (VireluneProcessor& p) : processorRef (p)
{
    setTooltip ("Stereo image of the output. Goniometer: a vertical line is mono, a horizontal line is opposite "
                "channels, a wide cloud is a wide image. Bar: correlation between left and right (+1 "
                "mono-compatible, 0 independent, below 0 risks cancelling in mono)");
    opaqueinside::mark (*this, frameInset, 1);
    startTimerHz (20);
}

StereoMeter::~StereoMeter()
{
    stopTimer();
}

void StereoMeter::timerCallback()
{
    auto& engine = processorRef.doubler;
    constexpr std::uint32_t ringMask = virelune::Doubler::goniometerSize - 1;

    // The count is read once: the points below it are complete; one being overwritten
    // this instant can at worst show a newer sample.
    const std::uint32_t n = engine.goniometerCount.acquire();
    pointCount = (int) std::min<std::uint32_t> (n, maxPoints);

    float peak = 0.05f; // never magnify by more than 20
    for (int i = 0; i < pointCount; ++i)
    {
        const auto slot = (n - (std::uint32_t) pointCount + (std::uint32_t) i) & ringMask;
        leftPoints[i] = engine.goniometerLeft[slot].load();
        rightPoints[i] = engine.goniometerRight[slot].load();
        peak = std::max ({ peak, std::abs (leftPoints[i]), std::abs (rightPoints[i]) });
    }
    for (int i = 0; i < pointCount; ++i)
    {
        leftPoints[i] /= peak;
        rightPoints[i] /= peak;
    }

    correlation = engine.correlation.load();

    changes = changedArea();
    if (showing (*this))
        for (const auto& r : changes)
            repaint (r);
}

juce::Rectangle<int> StereoMeter::movingArea() const
{
    // What moves lies inside the box's opaque part: repainting only that leaves the
    // window's canvas behind the meter alone. The readout's digits reach down to where
    // the box's rounded corners begin.
    return getLocalBounds().reduced (frameInset + 2).withBottom (getHeight() - frameInset);
}

juce::RectangleList<int> StereoMeter::changedArea()
{
    // The points where they were and where they are, and the bar with its readout: the
    // rest is the cached frame, which a repaint would only copy again.
    const auto [cx, cy, r] = circleFor ((float) getWidth(), (float) getHeight());
    juce::Rectangle<float> points;
    for (int i = 0; i < pointCount; ++i)
    {
        const auto offset = pointOffset (leftPoints[i], rightPoints[i], r);
        const auto dot = pointSquare ({ cx + offset.x, cy - offset.y });
        points = i == 0 ? dot : points.getUnion (dot);
    }
    const auto nowPoints = pointCount > 0 ? points.expanded (1.0f).getSmallestIntegerContainer() : juce::Rectangle<int>();

    const auto moving = movingArea();
    juce::RectangleList<int> area;
    area.add (lastPoints.getIntersection (moving));
    area.add (nowPoints.getIntersection (moving));
    area.add (moving.withTop (getHeight() - 22));
    lastPoints = nowPoints;
    return area;
}

juce::Rectangle<float> StereoMeter::pointSquare (juce::Point<float> centre) noexcept
{
    return juce::Rectangle<float> (1.8f, 1.8f).withCentre (centre);
}

juce::Point<float> StereoMeter::pointOffset (float left, float right, float radius) noexcept
{
    const float mid = (left + right) * 0.7071f;
    const float side = (right - left) * 0.7071f;
    return { juce::jlimit (-radius, radius, side * 1.15f * radius),
             juce::jlimit (-radius, radius, mid * 1.15f * radius) };
}

juce::Rectangle<float> StereoMeter::correlationFill (float width, float height, float value) noexcept
{
    const float half = (width - 16.0f) / 2.0f;
    const float centreX = 8.0f + half;
    const float valueX = 8.0f + (value + 1.0f) * half;
    return { std::min (valueX, centreX), height - 19.0f, std::abs (valueX - centreX) + 1.0f, 5.0f };
}

juce::String StereoMeter::correlationText (float value)
{
    // A zero that came out negative still reads "+0.00".
    return value >= 0.0f ? "+" + juce::String (std::abs (value), 2) : juce::String (value, 2);
}

StereoMeter::Circle StereoMeter::circleFor (float w, float h) noexcept
{
    const float areaW = std::max (w - 18.0f, 0.0f);
    const float areaH = std::max (std::max (h - 18.0f, 0.0f) - 22.0f, 0.0f);
    return { 9.0f + areaW / 2.0f, 9.0f + areaH / 2.0f, std::min (areaW, areaH) / 2.0f };
}

// What stays while the meter shows: the box, the circle with its axes and labels, and
// the correlation bar's track (which no point reaches: they stay inside the circle).
void StereoMeter::paintFrame (juce::Graphics& g) const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (Theme::fondControle);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, frameCorner);
    g.setColour (Theme::contour);
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), frameCorner, 1.0f);

    const auto [cx, cy, r] = circleFor (w, h);
    g.setColour (juce::Colour (0x596f7b99));
    g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, 1.0f);
    g.drawLine (cx, cy - r, cx, cy + r, 1.0f);
    g.drawLine (cx - r, cy, cx + r, cy, 1.0f);

    g.setFont (Theme::mono (9.0f, true));
    g.setColour (Theme::texteSecondaire);
    g.drawText ("L", juce::Rectangle<float> (cx - r - 4.0f, cy - r - 4.0f, 14.0f, 11.0f), juce::Justification::centredLeft, false);
    g.drawText ("R", juce::Rectangle<float> (cx + r - 10.0f, cy - r - 4.0f, 14.0f, 11.0f), juce::Justification::centredRight, false);

    g.setColour (Theme::ombre);
    g.fillRoundedRectangle (8.0f, h - 19.0f, w - 16.0f, 5.0f, 2.5f);
}

void StereoMeter::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    frame.paint (g, *this, [this] (juce::Graphics& layer) { paintFrame (layer); });

    const auto [cx, cy, r] = circleFor (w, h);
    for (int i = 0; i < pointCount; ++i)
    {
        const auto offset = pointOffset (leftPoints[i], rightPoints[i], r);
        g.setColour (Theme::laiton.withAlpha (0.1f + 0.55f * (float) i / (float) pointCount));
        g.fillRect (pointSquare ({ cx + offset.x, cy - offset.y }));
    }

    const bool positive = correlation >= 0.0f;
    g.setColour (positive ? Theme::laiton : Theme::corail);
    g.fillRect (correlationFill (w, h, correlation));
    const float centreX = 8.0f + (w - 16.0f) / 2.0f;
    g.setColour (Theme::texteEcran.withAlpha ((juce::uint8) 0xb2));
    g.drawLine (centreX, h - 21.0f, centreX, h - 12.0f, 1.0f);

    g.setFont (Theme::mono (9.5f, true));
    g.setColour (positive ? Theme::texte : Theme::corail);
    g.drawText (correlationText (correlation), juce::Rectangle<float> (0.0f, h - 13.0f, w, 11.0f),
                juce::Justification::centred, false);
}
