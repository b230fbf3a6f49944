/*
 * Paints the EQ screen in layers: the backdrop, the two spectra, then the response, handles and
 * texts. A paint hands keptPicture the ways to draw: build() makes the picture anew for a setup
 * other than the one it was built with, and paintLive() draws the layers straight to the screen.
 * Both share paintBackdrop() and paintOver(), so a change to either layer reaches both. The band,
 * gain and response come from the setup copied into `shown`, not from the parameters, while the
 * spectra come from the displays that the timer moves.
 */
#include "screens/EqView.h"

#include "screens/EqScreen.h"
#include "screens/NarrowClip.h"
#include "screens/ScreenSurface.h"
#include "ui/Theme.h"

#include <algorithm>
#include <array>
#include <utility>

using namespace eqscreen;

namespace
{
template <size_t n>
juce::Path lineThrough (const std::array<juce::Point<float>, n>& points)
{
    // The first point is read without a check, so the array must hold at least one.
    juce::Path path;
    path.startNewSubPath (points[0]);
    for (size_t k = 1; k < n; ++k)
        path.lineTo (points[k]);
    return path;
}

// Mitered joints and flat ends, as drawSpectra() gives the same curves in the kept picture: the
// two have to change together, or the spectra look different between the two ways of drawing.
void strokeCurve (juce::Graphics& g, const juce::Path& path, float width, juce::Colour colour)
{
    g.setColour (colour);
    narrowly::stroke (g, path, juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
} // namespace

// ---- paint ----

// Under the curves: the background, the grids and the band, which change only with the
// size and the band's edges.
void EqView::paintBackdrop (juce::Graphics& g, const eqscreen::Band& band) const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto geo = geometryFor (w, h);
    const float W = geo.plotWidth, H = geo.plotHeight, B = geo.bottom;

    ScreenSurface::paintBackground (g, w, h);

    // Frequency grid.
    g.setFont (Theme::mono (10.0f, false));
    for (const int hz : { 50, 100, 200, 500, 1000, 2000, 5000, 10000 })
    {
        const float x = geo.x (hz);
        // A plot without height loses its lines but keeps the labels.
        if (H > 0.0f)
        {
            g.setColour (Theme::grille.withAlpha ((juce::uint8) 0x8c));
            // Rounded to a whole unit so that at scale 1 the line fills one column of pixels
            // instead of half shading two. The label below stays centred on the exact x.
            g.fillRect (juce::Rectangle<float> ((float) juce::roundToInt (x), plotTop, 1.0f, H));
        }
        g.setColour (Theme::texteFaible);
        // Whole thousands are shortened: 500 stays "500" and 2000 becomes "2K". The division drops
        // a remainder, so 1500 in this list would read "1K".
        g.drawText (hz < 1000 ? juce::String (hz) : juce::String (hz / 1000) + "K",
                    juce::Rectangle<float> (x - 20.0f, B + 2.0f, 40.0f, 14.0f), juce::Justification::centred, true);
    }

    // Level grid.
    for (const int db : { -12, -6, 0, 6, 12 })
    {
        const float y = geo.levelY ((float) db);
        if (W > 0.0f)
        {
            // The 0 dB line stands out at about 90 % opacity (0xe6 of 255), the others at 40 %
            // (0x66).
            g.setColour (Theme::grille.withAlpha ((juce::uint8) (db == 0 ? 0xe6 : 0x66)));
            g.fillRect (juce::Rectangle<float> (plotLeft, (float) juce::roundToInt (y), W, 1.0f));
        }
        g.setColour (juce::Colour (0xa6f0b548));
        g.drawText ((db > 0 ? "+" : "") + juce::String (db), juce::Rectangle<float> (plotLeft - 28.0f, y - 7.0f, 24.0f, 14.0f),
                    juce::Justification::centredRight, true);
    }

    g.setColour (juce::Colour (0x14f0b548));
    // Edges that came in reversed would give a negative width; they give an empty band instead.
    g.fillRect (juce::Rectangle<float> (band.lowX, plotTop, std::max (0.0f, band.highX - band.lowX), H));
}

void EqView::build (const Shown& setup)
{
    // Recorded for paint() and advance(), which compare it with the current setup to tell whether
    // the picture still fits.
    built = setup;
    const auto geo = geometryFor ((float) getWidth(), (float) getHeight());
    // The glow's reach around the plot, with the slack.
    const float margin = curves::inkReachOf (doublesGlowWidth, curves::Joints::mitered);
    // The margin is in screen units, so it is added before the transform scales it to device
    // pixels. Rounding outwards then keeps the outermost ink inside the images.
    const auto area = juce::Rectangle<float> (plotLeft, plotTop, geo.plotWidth, geo.plotHeight)
                          .expanded (margin).transformedBy (keptPicture.getTransform()).getSmallestIntegerContainer();
    doublesPlot.setArea (area);
    leadPlot.setArea (area);
    // Kept as well as drawn: the next advance() compares its curves with these and repaints
    // nothing when neither has moved.
    doublesDrawn = deviceCurve (doublesDisplay);
    leadDrawn = deviceCurve (leadDisplay);
    drawSpectra (doublesDrawn, leadDrawn);
    // The setup is captured by copy, so these layers do not depend on `shown`, which the next tick
    // overwrites.
    keptPicture.renderUnder ([this, setup] (juce::Graphics& g) { paintBackdrop (g, setup.band); });
    keptPicture.renderOver ([this, setup] (juce::Graphics& g) { paintOver (g, setup); });
    keptPicture.recomposeWhole();
}

void EqView::redrawWholeInPlace()
{
    // build() maps the plot through the picture's transform, so there has to be a place first.
    if (keptPicture.isPlaced())
        build (built);
}

void EqView::paint (juce::Graphics& g)
{
    const auto& setup = shown;
    keptPicture.paintScreen (g, *this, ! sameSetup (built, setup), [this, &setup] { build (setup); },
                             [this, &setup] (juce::Graphics& live) { paintLive (live, setup); },
                             [this, &setup] (juce::Graphics& live)
                             {
                                 paintBackdrop (live, setup.band);
                                 paintOver (live, setup);
                             });
}

// Where the screen cannot keep a picture: every layer drawn by the framework.
void EqView::paintLive (juce::Graphics& g, const Shown& setup)
{
    keptPicture.unplace();
    const auto geo = geometryFor ((float) getWidth(), (float) getHeight());
    paintBackdrop (g, setup.band);

    const auto doublesPoints = spectrumPoints (doublesDisplay, geo);
    juce::Path doublesArea;
    // The outline rises from the plot's bottom left corner, follows the curve and comes down at
    // the bottom right, so the area closes along the bottom.
    doublesArea.startNewSubPath (plotLeft, geo.bottom);
    for (const auto& point : doublesPoints)
        doublesArea.lineTo (point);
    doublesArea.lineTo (geo.right, geo.bottom);
    doublesArea.closeSubPath();
    // The fade starts 30 % down the plot: with a height of 200 at y 8 + 60 = 68, and above that
    // the top colour holds. drawSpectra() uses the same heights, turned into device pixels.
    g.setGradientFill (juce::ColourGradient (doublesAreaTop, 0.0f, plotTop + 0.3f * geo.plotHeight,
                                             doublesAreaBottom, 0.0f, geo.bottom, false));
    g.fillPath (doublesArea);
    const auto doublesLine = lineThrough (doublesPoints);
    strokeCurve (g, doublesLine, doublesGlowWidth, doublesGlow);
    strokeCurve (g, doublesLine, doublesLineWidth, Theme::laiton);
    strokeCurve (g, lineThrough (spectrumPoints (leadDisplay, geo)), leadWidth, leadLine);
    paintOver (g, setup);
}

// Over the spectra: the response, the band's edges, the texts and the glass.
void EqView::paintOver (juce::Graphics& g, const Shown& setup) const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto geo = geometryFor (w, h);
    const float B = geo.bottom, R = geo.right;

    juce::Path response;
    {
        std::array<juce::Point<float>, bandCount> points;
        // The heights were worked out in responseYs() for the size in the setup, so the x
        // positions here fit them only while the size is the same. resized() copies a new setup
        // for that reason.
        for (int k = 0; k < bandCount; ++k)
            points[(size_t) k] = { geo.bandX (k), setup.response[(size_t) k] };
        response = lineThrough (points);
    }
    // Closed along centreY, so a response that crosses this height is filled on both sides of it.
    auto responseArea = response;
    responseArea.lineTo (R, geo.centreY);
    responseArea.lineTo (plotLeft, geo.centreY);
    responseArea.closeSubPath();
    g.setColour (juce::Colour (0x33c9702f));
    g.fillPath (responseArea);
    strokeCurve (g, response, 5.0f, juce::Colour (0x38e8553d));
    strokeCurve (g, response, 1.7f, juce::Colour (0xffeb715d));
    // Edge handles.
    for (const auto& [edge, x] : { std::pair<const juce::RangedAudioParameter*, float> { eqLow, setup.band.lowX },
                                   { eqHigh, setup.band.highX } })
    {
        // A drag of the gain matches neither edge, so both then keep the thin line.
        const bool held = setup.dragging == edge;
        g.setColour (held ? Theme::cuivre : Theme::cuivre.withAlpha ((juce::uint8) 0xbf));
        g.drawLine (x, plotTop, x, B, held ? 2.0f : 1.0f);
        juce::Path handle;
        handle.addTriangle (x - 6.0f, B, x + 6.0f, B, x, B - 9.0f);
        g.fillPath (handle);
    }

    const auto font = Theme::mono (10.5f, false);
    g.setFont (font);
    g.setColour (juce::Colour (0xd9b4bdd0));
    g.drawText ("DOUBLES EQ + FILTERS", juce::Rectangle<float> (46.0f, 11.0f, 190.0f, 14.0f), juce::Justification::centredLeft, true);

    float x = 46.0f;
    for (const auto& [text, colour] : { std::pair<const char*, juce::Colour> { "LEAD", juce::Colour (0xccf4efe4) },
                                        { "DOUBLES", Theme::laiton }, { "EQ", Theme::corail } })
    {
        g.setColour (colour);
        g.fillRoundedRectangle (x, B - 14.0f, 12.0f, 3.0f, 1.5f);
        g.setColour (juce::Colour (0xe6b4bdd0));
        g.drawText (text, juce::Rectangle<float> (x + 16.0f, B - 19.0f, 80.0f, 13.0f), juce::Justification::centredLeft, true);
        // Of the 30, 16 are the swatch and its gap before the text, which leaves 14 before the
        // next swatch.
        x += Theme::textWidth (font, text) + 30.0f;
    }

    g.setFont (Theme::mono (11.0f, true));
    g.setColour (Theme::laiton);
    g.drawText (gainText (setup.gain), gainReadoutArea(), juce::Justification::centredLeft, true);

    ScreenSurface::paintScanlinesAndGloss (g, w, h);
    ScreenSurface::paintTopShadow (g, w);
}
