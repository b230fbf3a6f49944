/*
 * Draws one frame of the take grid from two prepared structs, Shown for content and Layout for
 * positions, so nothing is computed from the processor while painting. Painting runs from back to
 * front: background, title and legend, the twelve cards, the optional advice box, the buttons and
 * status line, then the surface effects. Each card draws its two curve plots through one shared
 * routine and its formant strip itself. Take numbers start at 1, while the arrays and the mark
 * bits start at 0.
 */
#include "screens/TakeView.h"

#include "ui/Theme.h"
#include "screens/PitchView.h"
#include "screens/NarrowClip.h"
#include "screens/ScreenSurface.h"

#include <algorithm>
#include <cmath>

// The TAKES screen's drawing, in its own coordinates: what the last tick or gesture
// copied (Shown), where the last resize laid it out (Layout).

namespace
{
juce::Colour alpha (juce::Colour c, int a)
{
    // The cast picks JUCE's 0 to 255 overload; the float overload expects 0 to 1. The colour's own
    // alpha is replaced, not scaled.
    return c.withAlpha ((juce::uint8) a);
}

const juce::Colour buttonFace (0xff0b1226);
// The leading byte is alpha: 0x80 makes the text about half transparent.
const juce::Colour disabledText (0x806f7b99);
} // namespace

void TakeView::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();

    ScreenSurface::paintBackground (g, *this, backdrop);

    // Title with the ten seconds shown.
    g.setFont (Theme::mono (11.0f, true));
    g.setColour (Theme::libelle);
    g.drawText (shown.title, juce::Rectangle<float> (14.0f, 7.0f, 170.0f, 14.0f), juce::Justification::centredLeft, true);

    for (int t = 1; t <= numTakes; ++t)
        paintCard (g, t);

    g.setFont (Theme::mono (10.0f, false));
    g.setColour (Theme::texteSecondaire);
    g.drawText ("TOP TIMING  MID PITCH  BOTTOM FORMANT", juce::Rectangle<float> (200.0f, 7.0f, 330.0f, 14.0f),
                juce::Justification::centredLeft, true);

    // Painted after the cards, because the box lies over them.
    if (shown.takesAlike)
        paintTakesAlike (g);

    // Buttons.
    const bool usable = shown.captured && ! shown.running;
    // REC passes true for enabled, so it never greys out, even while an export runs or nothing is
    // captured.
    paintButton (g, layout.rec, shown.armed ? "REC ON" : "REC", shown.armed, true, Theme::corail, recNumber);
    paintButton (g, layout.clear, "CLEAR", false, usable, Theme::laiton, clearNumber);
    paintButton (g, layout.exportButton, shown.running ? "..." : "EXPORT", false, usable, Theme::laiton, exportNumber);

    // Status line.
    g.setColour (shown.statusColour);
    // A line break in the status means two lines, which get the slightly smaller font to fit the
    // 30 pixel high box.
    const auto statusFont = shown.status.containsChar ('\n') ? Theme::mono (10.0f, false) : Theme::mono (10.5f, false);
    g.setFont (statusFont);
    g.drawFittedText (shown.status, juce::Rectangle<int> (316, (int) (h - 36.0f) - 2, (int) (w - 326.0f), 30),
                      juce::Justification::centredLeft, 2, 1.0f);

    ScreenSurface::paintScanlinesAndGloss (g, w, h, 0x0d);
    ScreenSurface::paintTopShadow (g, w);
}

// The current state outranks hovering: the current card keeps its fill and thick border whether or
// not the mouse is over it.
void TakeView::paintCard (juce::Graphics& g, int t) const
{
    const auto card = layout.cards[t - 1];
    const float x = card.getX(), y = card.getY();
    const float iw = layout.boxWidth;
    const float bh = layout.boxHeight;
    const bool isCurrent = t == shown.current;
    const bool hovered = t == shown.hoverCard;

    g.setColour (isCurrent ? alpha (Theme::laiton, 0x24) : alpha (juce::Colours::white, hovered ? 0x12 : 0x08));
    g.fillRoundedRectangle (card, 4.0f);
    if (isCurrent)
    {
        g.setColour (Theme::laiton);
        g.drawRoundedRectangle (card, 4.0f, 1.8f);
    }
    else
    {
        g.setColour (alpha (Theme::grille, hovered ? 0xff : 0xcc));
        g.drawRoundedRectangle (card, 4.0f, 1.0f);
    }

    g.setFont (Theme::mono (12.0f, true));
    g.setColour (isCurrent ? Theme::laiton : Theme::texteEcran);
    g.drawText (juce::String (t).paddedLeft ('0', 2), juce::Rectangle<float> (x + 6.0f, y + 3.0f, 34.0f, 14.0f),
                juce::Justification::centredLeft, false);

    // Take t owns bit t - 1, so marks of 5 (binary 101) tick takes 1 and 3. A card can be marked
    // and current at once.
    if ((shown.marks >> (t - 1)) & 1)
    {
        const float r = card.getRight();
        juce::Path tick;
        tick.startNewSubPath (r - 17.0f, y + 8.0f);
        tick.lineTo (r - 13.0f, y + 12.0f);
        tick.lineTo (r - 6.0f, y + 4.0f);
        g.setColour (Theme::corail);
        g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    const auto& curves = shown.takes[t - 1];
    paintCurveBox (g, { x + 6.0f, y + 22.0f, iw, bh }, curves.timing, shown.timingRange, isCurrent);
    paintCurveBox (g, { x + 6.0f, y + 22.0f + bh + 6.0f, iw, bh }, curves.pitch, shown.pitchRange, isCurrent);

    // Formant strip: -4 semitones at the left end, 0 in the middle, +4 at the right.
    const float yb = y + layout.cardHeight - 20.0f;
    const float middle = x + 6.0f + iw * 0.5f;
    g.setColour (alpha (Theme::grille, 0xcc));
    // Rounding down keeps the one pixel line on a single pixel row at a scale of 1, instead of
    // blending it over two.
    g.fillRect (juce::Rectangle<float> (x + 6.0f, std::floor (yb + 7.0f), iw, 1.0f));
    g.fillRect (juce::Rectangle<float> (std::floor (middle), yb + 1.0f, 1.0f, 12.0f));
    // The curve and formant arrays hold two doubles, so voices must not exceed 2.
    for (int v = 0; v < shown.voices; ++v)
    {
        const float f = curves.formant[v];
        if (! std::isfinite (f))
            continue;
        // Scales the shift to -1 to 1, pinning larger ones to the ends: +2 semitones gives 0.5,
        // which puts the dot a quarter of the strip's width right of the middle, and +6 gives 1,
        // the right end.
        const float k = f < -4.0f ? -1.0f : std::min (f, 4.0f) / 4.0f;
        g.setColour (PitchView::voiceColour (v));
        // The ellipse is placed by its top left corner, hence the 3 pixels taken off to centre the
        // 6 pixel dot.
        g.fillEllipse (middle + k * iw * 0.5f - 3.0f, yb + 4.0f, 6.0f, 6.0f);
    }
}

// Draws one plot for either quantity; fullScale is in the unit of the values, ms or cents. A
// default Shown has zero ranges but also zero voices, so the loop that divides by fullScale does
// not run for it.
void TakeView::paintCurveBox (juce::Graphics& g, juce::Rectangle<float> box, const float (&values)[2][points],
                              float fullScale, bool current) const
{
    g.setColour (alpha (juce::Colours::black, 0x47));
    g.fillRect (box);

    const float yc = box.getY() + 0.5f * box.getHeight();
    g.setColour (alpha (Theme::grille, 0xd9));
    g.fillRect (juce::Rectangle<float> (box.getX(), std::floor (yc), box.getWidth(), 1.0f));

    // Double 1 last, on top. Beyond the full scale a curve stays on the box's edge.
    for (int v = shown.voices - 1; v >= 0; --v)
    {
        juce::Path curve;
        for (int j = 0; j < points; ++j)
        {
            // Dividing by points - 1 puts the first point on the left edge and the last on the
            // right: 56 points span 55 steps.
            const float px = box.getX() + (float) j * box.getWidth() / (float) (points - 1);
            // Screen y grows downward, so subtracting draws positive values above the centre line.
            // A value of 10 at a full scale of 20 gives 0.5 and rises a quarter of the box's
            // height.
            const float py = yc - 0.5f * box.getHeight() * juce::jlimit (-1.0f, 1.0f, values[v][j] / fullScale);
            if (j == 0)
                curve.startNewSubPath (px, py);
            else
                curve.lineTo (px, py);
        }
        g.setColour (current ? PitchView::voiceColour (v) : alpha (PitchView::voiceColour (v), 217));
        narrowly::stroke (g, curve, juce::PathStrokeType (1.3f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
}

void TakeView::paintButton (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, bool lit,
                            bool enabled, juce::Colour accent, int number) const
{
    const bool hovered = number == shown.hoverButton;
    g.setColour (buttonFace);
    g.fillRoundedRectangle (area, 4.0f);
    // Lit outranks hovered, and a disabled button does not react to the mouse.
    g.setColour (lit ? alpha (accent, 0x33) : alpha (juce::Colours::white, enabled && hovered ? 0x1a : 0x0a));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (alpha (lit ? accent : Theme::laiton, enabled ? 0x99 : 0x33));
    g.drawRoundedRectangle (area, 4.0f, 1.0f);

    g.setFont (Theme::mono (11.0f, true));
    g.setColour (! enabled ? disabledText : lit ? Theme::texte : Theme::texteEcran);
    // The lamp covers 9 to 16 pixels from the left edge, so REC's text is centred in what remains.
    g.drawText (text, number == recNumber ? area.withTrimmedLeft (16.0f) : area, juce::Justification::centred, true);

    if (number == recNumber)
    {
        // The unlit lamp is the accent darkened, with its alpha kept: a channel of 255 becomes 72.
        const auto dark = juce::Colour ((juce::uint8) (accent.getRed() / 3.5f), (juce::uint8) (accent.getGreen() / 3.5f),
                                        (juce::uint8) (accent.getBlue() / 3.5f), accent.getAlpha());
        g.setColour (lit ? accent : dark);
        g.fillEllipse (area.getX() + 9.0f, area.getY() + area.getHeight() * 0.5f - 3.5f, 7.0f, 7.0f);
    }
}

juce::Rectangle<float> TakeView::alikeBox (float w, float h) noexcept
{
    const auto box = cardArea (3, w, h).getUnion (cardArea (10, w, h));
    // Insets the union of both cards by 30 pixels at each side and 14 at top and bottom; the lower
    // bound of zero stops a tiny screen from producing a negative size.
    return box.withSizeKeepingCentre (std::max (0.0f, box.getWidth() - 60.0f), std::max (0.0f, box.getHeight() - 28.0f));
}

juce::GlyphArrangement TakeView::alikeText (float w, float h)
{
    // Up to three lines and never squeezed: the box is far narrower than the advice.
    const auto box = alikeBox (w, h).reduced (8.0f, 0.0f);
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (Theme::mono (11.0f, true), alikeAdvice, box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                          juce::Justification::centred, 3, 1.0f);
    return glyphs;
}

void TakeView::paintTakesAlike (juce::Graphics& g) const
{
    g.setColour (alpha (juce::Colours::black, 0x8c));
    g.fillRoundedRectangle (layout.alike, 6.0f);
    g.setColour (Theme::laiton);
    // The glyphs already carry screen positions from their layout and take the colour set just
    // before.
    layout.alikeGlyphs.draw (g);
}
