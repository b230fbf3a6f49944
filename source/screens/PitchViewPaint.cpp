/*
 * Draws the pitch screen in one of two ways. Where a picture can be kept, it is composed of an
 * under layer, the axis lines, the curve images and an over layer, and build renders these anew
 * when the place or the setup changed. Elsewhere paintLive draws the same layers straight into the
 * window. Both ways share paintUnder, paintOver and the functions that turn the rings into points,
 * and both read the setup from built and the axis position from medianDrawn, which must be current
 * before anything is drawn.
 */
#include "screens/PitchScreen.h"

#include "screens/ScreenSurface.h"
#include "ui/Theme.h"

#include <algorithm>
#include <utility>

using namespace pitchscreen;

// ---- paint ----

void PitchView::build (const Shown& setup)
{
    // Set first, since the curves, the strip labels and the legend take their frames, ranges and
    // voices from it.
    built = setup;
    drawCurvesWhole (false);
    // Comes after drawCurvesWhole, which has just moved medianDrawn to the current median.
    placeAxis (medianDrawn);
    keptPicture.renderUnder ([this] (juce::Graphics& g) { paintUnder (g, false); });
    keptPicture.renderOver ([this] (juce::Graphics& g) { paintOver (g); });
    // The whole area is composed at the paint that follows, so the changes the curve images
    // gathered are dropped instead of being composed twice.
    keptPicture.recomposeWhole();
}

// Keeps the scroll position and medianDrawn, so the curves do not jump, and leaves the over layer
// as it was rendered.
void PitchView::redrawWholeInPlace()
{
    if (! keptPicture.isPlaced())
        return;
    drawCurvesWhole (true);
    placeAxis (medianDrawn);
    keptPicture.renderUnder ([this] (juce::Graphics& g) { paintUnder (g, false); });
    keptPicture.recomposeWhole();
}

void PitchView::paint (juce::Graphics& g)
{
    keptPicture.paintScreen (g, *this, ! sameSetup (built, shown), [this] { build (shown); },
                       [this] (juce::Graphics& live) { paintLive (live); },
                       [this] (juce::Graphics& live)
                       {
                           // The band lies outside the picture and its separate axis lines, so the
                           // grid is asked for here. No curves are drawn in it.
                           paintUnder (live, true);
                           paintOver (live);
                       });
}

// Where the screen cannot keep a picture: every layer drawn by the framework, the curves
// as paths.
void PitchView::paintLive (juce::Graphics& g)
{
    keptPicture.unplace();
    // build may not have run on this path, so the setup and the median are taken over here, before
    // the layers below read them.
    built = shown;
    medianDrawn = taken.medianMidi;
    paintUnder (g, true);
    const auto layout = layoutFor ((float) getWidth(), (float) getHeight());
    const int frames = built.frames;
    const auto stroke = [&g] (const juce::Path& path, const Stroke& style, juce::Colour voice)
    {
        // Widths stay in the view's own units here, while strokeCurves, which works in device
        // pixels, multiplies them by the scale.
        g.setColour (style.colourOf (voice));
        g.strokePath (path, style.joints == curves::Joints::round
                                ? juce::PathStrokeType (style.width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
                                : juce::PathStrokeType (style.width));
    };
    // The same order as in strokeCurves, so that both ways overlap the curves alike.
    for (int d = taken.voices - 1; d >= 0; --d)
        stroke (pitchCurve (taken.doubleHz[d], taken.writeIndex, frames, layout, medianDrawn), doublePitch, voiceColour (d));
    const auto lead = pitchCurve (taken.lead, taken.writeIndex, frames, layout, medianDrawn);
    stroke (lead, leadGlow, Theme::texte);
    stroke (lead, leadLine, Theme::texte);
    for (int d = 0; d < taken.voices; ++d)
    {
        // The deviation is gated by the double's pitch and breaks at its unvoiced frames. The
        // timing has no gate and runs on through them.
        for (const auto& curve : { stripCurve (taken.cents[d], taken.doubleHz[d], taken.writeIndex, frames, layout, layout.deviation, built.deviationRange),
                                   stripCurve (taken.timing[d], nullptr, taken.writeIndex, frames, layout, layout.timing, built.timingRange) })
        {
            stroke (curve, stripGlow, voiceColour (d));
            stroke (curve, stripLine, voiceColour (d));
        }
    }
    paintOver (g);
}

// Under the curves: the glass, the axis (its lines only when asked: in the picture they
// are lines of their own), the lines a second apart and the strip charts' panels.
void PitchView::paintUnder (juce::Graphics& g, bool gridToo)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto layout = layoutFor (w, h);
    const float W = layout.plotWidth;

    ScreenSurface::paintBackground (g, w, h);
    paintAxis (g, gridToo);

    // One line a second.
    if (layout.available > 0.0f)
    {
        g.setColour (juce::Colour (0x592a3656));
        // The cast puts each line on a whole unit: with right at 500 and a plot 402 wide, the
        // first falls at 399.5 and is drawn at 399.
        for (int k = 1; k <= 3; ++k)
            g.fillRect (juce::Rectangle<float> ((float) (int) (layout.right - (float) k * W / 4.0f), plotTop, 1.0f, layout.available));
    }

    paintStripUnder (g, layout.deviation, built.deviationRange, "CT");
    paintStripUnder (g, layout.timing, built.timingRange, "MS");
}

// Over the curves: the strip charts' titles, the legend, and the glass's scanlines, gloss
// and shadow.
void PitchView::paintOver (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto layout = layoutFor (w, h);
    g.setFont (Theme::mono (10.0f, true));
    g.setColour (juce::Colour (0xd9b4bdd0));
    // The insets would give a very small panel a negative title box, so its sides stop at zero.
    for (const auto& [panel, title] : { std::pair<juce::Rectangle<float>, const char*> { layout.deviation, "PITCH DEVIATION" },
                                        { layout.timing, "TIMING" } })
        g.drawText (title, juce::Rectangle<float> (panel.getX() + 6.0f, panel.getY() + 2.0f,
                                                   std::max (0.0f, panel.getWidth() - 12.0f),
                                                   std::max (0.0f, panel.getHeight() - 4.0f)),
                    juce::Justification::topLeft, true);
    paintLegend (g, layout);
    ScreenSurface::paintScanlinesAndGloss (g, w, h);
    ScreenSurface::paintTopShadow (g, w);
}

void PitchView::paintStripUnder (juce::Graphics& g, juce::Rectangle<float> panel, float range, const char* unit)
{
    g.setColour (juce::Colour (0x40000000));
    g.fillRect (panel);
    // A panel without width gets no lines, but its labels stand to the left of it and are still
    // drawn.
    if (panel.getWidth() > 0.0f)
    {
        const auto line = [&] (float y, juce::uint32 argb)
        {
            g.setColour (juce::Colour (argb));
            g.fillRect (juce::Rectangle<float> (panel.getX(), (float) (int) y, panel.getWidth(), 1.0f));
        };
        // Starts at the panel's bottom edge and so lies just below the fill, while the top line
        // lies within it.
        line (panel.getBottom(), 0x592a3656);
        line (panel.getCentreY(), 0xe62a3656);
        line (panel.getY(), 0x592a3656);
    }

    g.setFont (Theme::mono (10.0f, false));
    g.setColour (Theme::texteFaible);
    // Only the whole part is written: a range of 12.5 reads +12 and -12. stripPoints clamps the
    // curve to the full range, which meets the panel's edges.
    const auto whole = juce::String ((int) range);
    const auto right = juce::Justification::centredRight;
    g.drawText ("+" + whole, juce::Rectangle<float> (panel.getX() - 36.0f, panel.getY() - 1.0f, 30.0f, 11.0f), right, true);
    g.drawText ("-" + whole, juce::Rectangle<float> (panel.getX() - 36.0f, panel.getBottom() - 10.0f, 30.0f, 11.0f), right, true);
    g.drawText (unit, juce::Rectangle<float> (panel.getX() - 36.0f, panel.getCentreY() - 5.0f, 30.0f, 11.0f), right, true);
}

void PitchView::paintLegend (juce::Graphics& g, const Layout& layout)
{
    const auto texts = legendTexts (built.voices, built.mic1, built.mic2);

    float size = 10.0f;
    float total = 54.0f;
    for (const auto& text : texts)
        total += Theme::textWidth (Theme::mono (size, true), text) + 36.0f;
    // With right at 600 the limit is 460: three texts 110 wide make 54 + 3 * 146 = 492, so the
    // smaller size is taken.
    if (total > layout.right - 140.0f)
        size = 9.0f;
    const auto font = Theme::mono (size, true);

    float x = 54.0f;
    for (int i = 0; i < texts.size(); ++i)
    {
        // The first entry has the lead curve's colour and entry i that of double i - 1, so the
        // texts must come in that order.
        g.setColour (i == 0 ? Theme::texte : voiceColour (i - 1));
        g.fillRoundedRectangle (x, 15.0f, 14.0f, 3.0f, 1.5f);
        g.setFont (font);
        g.setColour (juce::Colour (0xe6b4bdd0));
        g.drawText (texts[i], juce::Rectangle<float> (x + 18.0f, 10.0f, 200.0f, 13.0f), juce::Justification::centredLeft, true);
        // 18 units lead from the swatch's left to the text and 18 follow it: a text 60 wide moves
        // x by 96.
        x += Theme::textWidth (font, texts[i]) + 36.0f;
    }
}
