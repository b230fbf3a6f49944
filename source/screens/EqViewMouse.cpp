#include "screens/EqView.h"

#include "screens/EqScreen.h"
#include "ui/RawParameter.h"

#include <algorithm>
#include <cmath>
#include <tuple>

using namespace eqscreen;

namespace
{
using Target = EqView::Target;

// Inside a band narrower than this many pixels a third, the edges keep all of it: a
// strip for the gain would be too thin to aim at.
constexpr float narrowestGainZone = 4.0f;

// The part of the band at x, for edges that take what lies within `reach` of them.
Target zoneAt (float mouseX, float lowX, float highX, float reach) noexcept
{
    const float third = (highX - lowX) / 3.0f;
    if (third >= narrowestGainZone && lowX < mouseX && mouseX < highX)
    {
        const float inward = std::min (reach, third);
        if (mouseX - lowX < inward)
            return Target::low;
        if (highX - mouseX < inward)
            return Target::high;
        return Target::gain;
    }
    const float toLow = std::abs (mouseX - lowX);
    const float toHigh = std::abs (mouseX - highX);
    if (std::min (toLow, toHigh) < reach)
        return toHigh > toLow ? Target::low : Target::high;
    if (lowX < mouseX && mouseX < highX)
        return Target::gain;
    return Target::none;
}
} // namespace

EqView::Target EqView::targetAt (float mouseX, float lowX, float highX) noexcept
{
    return zoneAt (mouseX, lowX, highX, 10.0f);
}

juce::MouseCursor::StandardCursorType EqView::cursorAt (float mouseX, float lowX, float highX) noexcept
{
    switch (zoneAt (mouseX, lowX, highX, 8.0f))
    {
        case Target::low:
        case Target::high: return juce::MouseCursor::LeftRightResizeCursor;
        case Target::gain: return juce::MouseCursor::UpDownResizeCursor;
        case Target::none: break;
    }
    return juce::MouseCursor::NormalCursor;
}

float EqView::gainAt (float mouseY, const Geometry& geometry) noexcept
{
    const float db = geometry.levelDbAt (mouseY);
    return juce::jlimit (-12.0f, 12.0f, std::round (db * 10.0f) / 10.0f);
}

float EqView::edgeFrequencyAt (float mouseX, const Geometry& geometry) noexcept
{
    return geometry.hzAt (mouseX);
}

juce::String EqView::gainText (float db)
{
    return (db > 0.0f ? "+" : "") + juce::String (db, 1) + " DB";
}

Band EqView::bandNow() const
{
    return bandOn (geometryFor ((float) getWidth(), (float) getHeight()), currentValue (*eqLow), currentValue (*eqHigh));
}

void EqView::mouseMove (const juce::MouseEvent& e)
{
    const auto band = bandNow();
    setMouseCursor (cursorAt (e.position.x, band.lowX, band.highX));
}

// Knobs left crossed, or closer than the band can be, are drawn and heard with the high
// edge pushed up. An edge taken there first stores the band as drawn, each value as a
// gesture of its own, so that the drag moves the handle held and no other. An edge drawn
// within a hair of its knob's value is only the rounding of a value stored at the limit,
// and is left alone.
void EqView::storeDrawnEdges (const Band& band)
{
    constexpr float hairPx = 0.01f;
    const auto geometry = geometryFor ((float) getWidth(), (float) getHeight());
    for (const auto& [knob, hz, x] : { std::tuple { eqLow, band.low, band.lowX }, std::tuple { eqHigh, band.high, band.highX } })
        if (! (std::abs (geometry.x (currentValue (*knob)) - x) < hairPx))
            setAsGesture (*knob, hz);
}

void EqView::mouseDown (const juce::MouseEvent& e)
{
    if (dragging != nullptr) // a press without the release of the one before
        dragging->endChangeGesture();
    dragging = nullptr;
    const auto band = bandNow();
    switch (targetAt (e.position.x, band.lowX, band.highX))
    {
        case Target::low:  dragging = eqLow; break;
        case Target::high: dragging = eqHigh; break;
        case Target::gain: dragging = eqGain; break;
        case Target::none: return;
    }
    if (dragging != eqGain)
        storeDrawnEdges (band);
    pressedBand = band;
    dragging->beginChangeGesture();
    drag (e.position);
}

void EqView::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging != nullptr)
        drag (e.position);
}

// An edge stops where the band would get narrower than the engine lets it, measured
// from the other edge as it was drawn at the press: that one does not move meanwhile.
void EqView::drag (juce::Point<float> mouse)
{
    const auto geometry = geometryFor ((float) getWidth(), (float) getHeight());
    if (geometry.empty())
        return; // no plot to measure the mouse against

    float value = 0.0f;
    if (dragging == eqGain)
        value = gainAt (mouse.y, geometry);
    else if (dragging == eqLow)
        value = std::min (edgeFrequencyAt (mouse.x, geometry), pressedBand.high / virelune::eqEdgeRatio);
    else
        value = std::max (edgeFrequencyAt (mouse.x, geometry), pressedBand.low * virelune::eqEdgeRatio);

    dragging->setValueNotifyingHost (dragging->convertTo0to1 (value));
    shown = shownNow();
    repaint();
}

void EqView::mouseUp (const juce::MouseEvent&)
{
    if (dragging != nullptr)
        dragging->endChangeGesture();
    dragging = nullptr;
    shown = shownNow();
    repaint();
}

void EqView::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (const auto band = bandNow(); ! (band.lowX < e.position.x && e.position.x < band.highX))
        return;

    // The second press of a double-click has already opened the gain's gesture: the
    // reset belongs to it, so the host sees one gesture, closed on the release.
    if (dragging == eqGain)
        eqGain->setValueNotifyingHost (eqGain->convertTo0to1 (0.0f));
    else
        setAsGesture (*eqGain, 0.0f);
    shown = shownNow();
    repaint();
}
