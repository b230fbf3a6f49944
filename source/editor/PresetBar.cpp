/*
 * Shows a preset name between two arrows and turns clicks and wheel turns into steps of -1 or +1
 * or more for onStep. It never changes its own text: whoever handles the step has to set the new
 * name and repaint.
 */
#include "editor/PresetBar.h"

#include "editor/WidgetPaint.h"
#include "ui/Theme.h"

PresetBar::PresetBar()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

PresetBar::~PresetBar() = default;

int PresetBar::stepAt (float x, int width) noexcept
{
    // On a bar 200 wide, x = 49 steps back and x = 50 steps forward.
    return x < (float) width / 4.0f ? -1 : 1;
}

void PresetBar::mouseDown (const juce::MouseEvent& e)
{
    if (onStep)
        onStep (stepAt (e.position.x, getWidth()));
}

void PresetBar::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Turning up goes back to the previous preset, as in a list read from the top.
    if (const int turn = wheelSteps.step (wheel, e.eventTime); turn != 0 && onStep)
        onStep (-turn);
}

void PresetBar::paint (juce::Graphics& g)
{
    const auto b = widgetpaint::innerBounds (*this);
    widgetpaint::controlBox (g, b);

    const float cy = 0.5f + b.getHeight() / 2.0f;
    const float xr = b.getWidth() - 15.5f;
    juce::Path arrows;
    arrows.addTriangle (20.5f, cy - 5.0f, 20.5f, cy + 5.0f, 12.5f, cy);
    arrows.addTriangle (xr - 4.0f, cy - 5.0f, xr - 4.0f, cy + 5.0f, xr + 4.0f, cy);
    g.setColour (Theme::laiton);
    g.fillPath (arrows);

    g.setFont (Theme::mono (12.0f, true));
    g.setColour (Theme::texte);
    // Keeps about 30 units free on each side for the arrows; the limit stops a narrow bar from
    // giving a negative width.
    g.drawText (text, juce::Rectangle<float> (30.5f, 0.5f, std::max (b.getWidth() - 60.0f, 0.0f), b.getHeight()),
                juce::Justification::centred, true);
}
