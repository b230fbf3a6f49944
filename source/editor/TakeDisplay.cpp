/*
 * Turns drags and wheel steps into requests for a nearby take and draws the current one. A request
 * goes through the attachment to the parameter, and value changes in the attachment's callback,
 * not in the mouse handlers. mouseDown must store dragY first, since mouseDrag measures from it.
 */
#include "editor/TakeDisplay.h"

#include "editor/WidgetPaint.h"
#include "ui/Theme.h"

#include <cmath>

TakeDisplay::TakeDisplay (juce::RangedAudioParameter& takeParameter)
    : attachment (takeParameter,
                  [this] (float v)
                  {
                      // Casting a non-finite float to int is undefined, so that case falls back to
                      // take 1. The cast drops fractions: 3.7 shows take 3.
                      value = std::isfinite (v) ? (int) juce::jlimit ((float) firstTake, (float) lastTake, v) : firstTake;
                      repaint();
                  },
                  nullptr)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    attachment.sendInitialUpdate();
}

TakeDisplay::~TakeDisplay() = default;

int TakeDisplay::dragStep (float startY, float y) noexcept
{
    const float d = startY - y;
    // Exactly 14 pixels is no step yet, and a NaN distance also gives 0.
    if (! (std::abs (d) > dragStepPixels))
        return 0;
    return d > 0.0f ? 1 : -1;
}

juce::String TakeDisplay::text (int take)
{
    return juce::String (take).paddedLeft ('0', 2);
}

void TakeDisplay::request (int take)
{
    attachment.setValueAsCompleteGesture ((float) juce::jlimit (firstTake, lastTake, take));
}

void TakeDisplay::mouseDown (const juce::MouseEvent& e)
{
    dragY = e.position.y;
}

void TakeDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (const int step = dragStep (dragY, e.position.y); step != 0)
    {
        // One event moves one take however far the mouse jumped: 50 pixels up from take 5 asks for
        // 6. The start moves along even at take 12, so turning back there needs just over 14
        // pixels.
        request (value + step);
        dragY = e.position.y;
    }
}

void TakeDisplay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (const int turn = wheelSteps.step (wheel, e.eventTime); turn != 0)
        request (value + turn);
}

void TakeDisplay::paint (juce::Graphics& g)
{
    const auto b = widgetpaint::innerBounds (*this);
    widgetpaint::controlBox (g, b);

    g.setFont (Theme::mono (9.0f, false));
    g.setColour (Theme::texteSecondaire);
    g.drawText ("TAKE", juce::Rectangle<float> (0.5f, 3.5f, b.getWidth(), 14.0f), juce::Justification::centred, true);

    g.setFont (Theme::mono (19.0f, true));
    g.setColour (Theme::laiton);
    g.drawText (text (value), juce::Rectangle<float> (0.5f, 13.5f, b.getWidth(), std::max (b.getHeight() - 13.0f, 0.0f)),
                juce::Justification::centred, true);
}
