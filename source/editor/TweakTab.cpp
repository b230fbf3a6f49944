/*
 * Draws the bar from count and open and passes a mouse press to onClick. It changes neither field
 * itself: the editor's updateTweakTab writes both and repaints when one differs, so code that sets
 * them elsewhere must repaint too.
 */
#include "editor/TweakTab.h"

#include "editor/WidgetPaint.h"
#include "ui/Theme.h"

#include <cmath>

TweakTab::TweakTab()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

TweakTab::~TweakTab() = default;

juce::String TweakTab::summary (int differing)
{
    // The 26 is fixed text, so it must change together with the list that tweakCount walks. The
    // escaped bytes are the middle dot in UTF-8.
    auto text = Theme::utf8 ("26 FINE CONTROLS  \xc2\xb7  ");
    if (differing == 0)
        return text + "ALL AT THE PRESET";
    return text + juce::String (differing) + (differing == 1 ? " DIFFERS" : " DIFFER") + " FROM THE PRESET";
}

void TweakTab::mouseDown (const juce::MouseEvent&)
{
    // Calling an empty std::function would throw.
    if (onClick)
        onClick();
}

void TweakTab::paint (juce::Graphics& g)
{
    const auto b = widgetpaint::innerBounds (*this);
    const float h = b.getHeight();
    const float cy = h / 2.0f + 0.5f;

    g.setGradientFill (juce::ColourGradient::vertical (Theme::piste, b.getY(), juce::Colour (0xff17243e), b.getBottom()));
    g.fillRoundedRectangle (b, 6.0f);
    g.setColour (open ? juce::Colour (0x8cf0b548) : Theme::contourClair);
    g.drawRoundedRectangle (b, 6.0f, 1.0f);

    const auto titleFont = Theme::mono (11.0f, true);
    // The badge and the summary are placed from this width: the title's box ends at tw + 22.5, the
    // badge spans tw + 32.5 to tw + 58.5, and the summary starts at tw + 72.5.
    const float tw = std::ceil (Theme::textWidth (titleFont, "TWEAKING"));
    g.setFont (titleFont);
    g.setColour (Theme::laiton);
    g.drawText ("TWEAKING", juce::Rectangle<float> (18.5f, 0.5f, tw + 4.0f, h), juce::Justification::centredLeft, true);

    const juce::Rectangle<float> badge (tw + 32.5f, cy - 9.0f, 26.0f, 18.0f);
    if (count > 0)
    {
        g.setColour (Theme::laiton);
        g.fillRoundedRectangle (badge, 9.0f);
        g.setColour (Theme::texteSurLaiton);
    }
    else
    {
        g.setColour (Theme::contour);
        // Half a pixel inside the badge on each side, so the one-pixel outline covers the same 26
        // by 18 area as the filled form. The colour set last in either branch is the number's.
        g.drawRoundedRectangle ({ tw + 33.0f, cy - 8.5f, 25.0f, 17.0f }, 9.0f, 1.0f);
        g.setColour (Theme::texteSecondaire);
    }
    g.drawText (juce::String (count), badge, juce::Justification::centred, false);

    g.setFont (Theme::mono (9.0f, false));
    g.setColour (Theme::texteSecondaire);
    g.drawText (summary (count), juce::Rectangle<float> (tw + 72.5f, 0.5f, 520.0f, h), juce::Justification::centredLeft, true);

    const float cx = b.getWidth() - 23.5f;
    juce::Path chevron;
    // The triangle points up while the panel is open, down while it is closed.
    if (open)
        chevron.addTriangle (cx - 6.0f, cy + 3.0f, cx + 6.0f, cy + 3.0f, cx, cy - 4.0f);
    else
        chevron.addTriangle (cx - 6.0f, cy - 3.0f, cx + 6.0f, cy - 3.0f, cx, cy + 4.0f);
    g.setColour (Theme::laiton);
    g.fillPath (chevron);
}
