#include "screens/EqView.h"

#include "editor/RawParameter.h"
#include "screens/EqScreen.h"

#include <algorithm>
#include <cmath>

using namespace eqscreen;

namespace
{
// The band's edges stay this far apart when one is dragged towards the other.
constexpr float edgeRatio = 1.2f;
} // namespace

EqView::Target EqView::targetAt (float mouseX, float lowX, float highX) noexcept
{
    const float toLow = std::abs (mouseX - lowX);
    const float toHigh = std::abs (mouseX - highX);
    if (std::min (toLow, toHigh) < 10.0f)
        return toHigh > toLow ? Target::low : Target::high;
    if (lowX < mouseX && mouseX < highX)
        return Target::gain;
    return Target::none;
}

juce::MouseCursor::StandardCursorType EqView::cursorAt (float mouseX, float lowX, float highX) noexcept
{
    if (std::abs (mouseX - lowX) < 8.0f || std::abs (mouseX - highX) < 8.0f)
        return juce::MouseCursor::LeftRightResizeCursor;
    if (lowX < mouseX && mouseX < highX)
        return juce::MouseCursor::UpDownResizeCursor;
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

float EqView::edgeX (const juce::RangedAudioParameter* edge) const
{
    return geometryFor ((float) getWidth(), (float) getHeight()).x (currentValue (*edge));
}

void EqView::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (cursorAt (e.position.x, edgeX (eqLow), edgeX (eqHigh)));
}

void EqView::mouseDown (const juce::MouseEvent& e)
{
    if (dragging != nullptr) // a press without the release of the one before
        dragging->endChangeGesture();
    dragging = nullptr;
    switch (targetAt (e.position.x, edgeX (eqLow), edgeX (eqHigh)))
    {
        case Target::low:  dragging = eqLow; break;
        case Target::high: dragging = eqHigh; break;
        case Target::gain: dragging = eqGain; break;
        case Target::none: return;
    }
    dragging->beginChangeGesture();
    drag (e.position);
}

void EqView::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging != nullptr)
        drag (e.position);
}

void EqView::drag (juce::Point<float> mouse)
{
    const auto geometry = geometryFor ((float) getWidth(), (float) getHeight());
    if (geometry.empty())
        return; // no plot to measure the mouse against

    float value = 0.0f;
    if (dragging == eqGain)
        value = gainAt (mouse.y, geometry);
    else if (dragging == eqLow)
        value = std::min (edgeFrequencyAt (mouse.x, geometry), currentValue (*eqHigh) / edgeRatio);
    else
        value = std::max (edgeFrequencyAt (mouse.x, geometry), currentValue (*eqLow) * edgeRatio);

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
    const float x = e.position.x;
    if (! (edgeX (eqLow) < x && x < edgeX (eqHigh)))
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
