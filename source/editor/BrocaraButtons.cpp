// Text buttons: a dark face with an LED, a lit brass face while toggled on, or a
// left/right arrow instead of the text.
#include "editor/BrocaraLookAndFeel.h"

#include "ui/Theme.h"

namespace
{
// Only the property's presence counts: one set to false still answers true.
bool has (const juce::Component& c, const char* property)
{
    return c.getProperties().contains (property);
}

juce::Colour ledColour (const juce::Button& button)
{
    const auto& led = button.getProperties()[BrocaraLookAndFeel::ledProperty];
    // The number is narrowed to its low 32 bits, so an opaque ARGB value gives the same colour
    // whether it was stored as a positive 64-bit or a negative 32-bit integer. Without the
    // property the LED is brass.
    return led.isVoid() ? Theme::laiton : juce::Colour ((juce::uint32) (juce::int64) led);
}

void drawLed (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour, bool on)
{
    const auto disc = [&g, centre] (float radius)
    {
        g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
    };

    if (on)
    {
        // The radial gradient reaches zero alpha 12 pixels out, exactly the disc's radius, so the
        // glow has no visible edge.
        g.setGradientFill (juce::ColourGradient (colour.withAlpha ((juce::uint8) 0x73), centre,
                                                 colour.withAlpha ((juce::uint8) 0), centre.translated (12.0f, 0.0f),
                                                 true));
        disc (12.0f);
    }

    g.setColour (on ? colour : colour.darker (2.4f));
    disc (4.0f);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (on ? 0xb2 : 0x33)));
    g.fillEllipse (centre.x - 2.0f, centre.y - 2.4f, 2.2f, 1.6f);
}
} // namespace

void BrocaraLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool highlighted, bool down)
{
    // Half a pixel of inset keeps the one-pixel outline inside the bounds and on whole pixels.
    const auto face = button.getLocalBounds().toFloat().reduced (0.5f);
    const bool on = button.getToggleState();
    const bool lit = has (button, litProperty);
    const bool arrow = has (button, arrowProperty);

    if (lit && on)
    {
        g.setGradientFill (juce::ColourGradient::vertical (Theme::laitonClair, face.getY(), Theme::laiton, face.getBottom()));
        g.fillRoundedRectangle (face, 5.0f);
        g.setColour (juce::Colour (0xffab8133));
        g.drawRoundedRectangle (face, 5.0f, 1.0f);
        return;
    }

    const auto top = highlighted || down ? juce::Colour (0xff1a2744) : Theme::fondControle;
    g.setGradientFill (juce::ColourGradient::vertical (top, face.getY(), juce::Colour (0xff080e1d), face.getBottom()));
    g.fillRoundedRectangle (face, 5.0f);

    // A button without an LED still shows its on state here, through the outline in its LED
    // colour.
    if (on && ! lit && ! arrow)
        g.setColour (ledColour (button).withAlpha ((juce::uint8) 0xcc));
    else
        g.setColour (highlighted ? Theme::contour.brighter (0.4f) : Theme::contour);
    g.drawRoundedRectangle (face, 5.0f, 1.0f);

    if (has (button, noLedProperty) || lit || arrow)
        return;

    drawLed (g, { 14.5f, face.getCentreY() }, ledColour (button), on);
}

void BrocaraLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool down)
{
    const auto& arrow = button.getProperties()[arrowProperty];
    if (! arrow.isVoid())
    {
        // The value gives the direction; only its sign counts.
        const float d = (int) arrow < 0 ? -1.0f : 1.0f;
        const auto c = button.getLocalBounds().toFloat().getCentre();
        juce::Path triangle;
        // The tip lies 5 pixels from the centre and the base 4 on the other side; d = -1 mirrors
        // both, so the arrow points left.
        triangle.addTriangle (c.x - 4.0f * d, c.y - 5.0f, c.x - 4.0f * d, c.y + 5.0f, c.x + 5.0f * d, c.y);
        g.setColour (down ? Theme::laiton : Theme::libelle);
        g.fillPath (triangle);
        return;
    }

    const bool lit = has (button, litProperty);
    const bool on = button.getToggleState();
    auto area = button.getLocalBounds().reduced (4);
    // Same condition as for drawing the LED, arrows having returned above. The text area then
    // starts at x = 24, clear of the LED disc, which ends at 18.5; a button too narrow for this
    // has no room left for text.
    if (! lit && ! has (button, noLedProperty))
        area.removeFromLeft (juce::jmin (area.getWidth(), 20));

    g.setFont (Theme::mono (11.0f, true));
    // Dark text is for the bright brass face only; on the dark face, on and off differ by the text
    // colour.
    g.setColour (lit && on ? juce::Colour (0xff2a2113) : on ? Theme::texte : Theme::libelle);
    g.drawText (button.getButtonText(), area, juce::Justification::centred, true);
}
