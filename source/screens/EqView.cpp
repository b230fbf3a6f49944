#include "screens/EqView.h"

#include "editor/RawParameter.h"
#include "editor/OpaqueInside.h"
#include "editor/Theme.h"
#include "processor/ParameterIds.h"
#include "screens/NarrowClip.h"
#include "screens/ScreenSurface.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
namespace ids = virelune::ids;

constexpr float plotLeft = 40.0f;
constexpr float plotTop = 8.0f;
constexpr float lnThousand = 6.9077554f;
constexpr float edgeRatio = 1.2f;

// The spectra's strokes (mitered): the doubles' glow and line, and the lead's line.
constexpr float doublesGlowWidth = 3.0f;
constexpr float doublesLineWidth = 1.1f;
constexpr float leadWidth = 1.0f;

// The spectra's colours, the same whether kept in the screen's picture or drawn live.
const juce::Colour doublesAreaTop (0x52f0b548), doublesAreaBottom (0x05f0b548);
const juce::Colour doublesGlow (0x40f0b548), leadLine (0x8cf4efe4);

template <size_t n>
juce::Path lineThrough (const std::array<juce::Point<float>, n>& points)
{
    juce::Path path;
    path.startNewSubPath (points[0]);
    for (size_t k = 1; k < n; ++k)
        path.lineTo (points[k]);
    return path;
}

// A value from the engine, tilted, as a display target: anything that is not a
// plausible level (a NaN too) is the floor.
float targetOf (float engineDb, float tilt) noexcept
{
    const float target = engineDb + tilt;
    return target > -200.0f && target < 60.0f ? target : EqView::floorDb;
}

void strokeCurve (juce::Graphics& g, const juce::Path& path, float width, juce::Colour colour)
{
    g.setColour (colour);
    narrowly::stroke (g, path, juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
} // namespace

EqView::EqView (VireluneProcessor& p)
    : processor (p),
      eqLow (p.apvts.getParameter (ids::eqlow)),
      eqHigh (p.apvts.getParameter (ids::eqhigh)),
      eqGain (p.apvts.getParameter (ids::eqgain))
{
    std::fill (std::begin (leadDisplay), std::end (leadDisplay), floorDb);
    std::fill (std::begin (doublesDisplay), std::end (doublesDisplay), floorDb);
    opaqueinside::mark (*this, ScreenSurface::opaqueInset);
    keptPicture.addLayer (doublesPlot);
    keptPicture.addLayer (leadPlot);
    startTimerHz (30);
}

EqView::~EqView()
{
    stopTimer();
    // Closed in the middle of a drag: the host must not stay in its touch state.
    if (dragging != nullptr)
        dragging->endChangeGesture();
}

// ---- geometry ----

float EqView::Geometry::x (double hz) const noexcept
{
    return plotLeft + (float) std::log (hz / 20.0) / lnThousand * plotWidth;
}

float EqView::Geometry::levelY (float db) const noexcept
{
    return centreY - juce::jlimit (-18.0f, 18.0f, db) * (plotHeight / 2.0f) / 18.0f;
}

float EqView::Geometry::spectrumY (float db) const noexcept
{
    return bottom - juce::jlimit (0.0f, 1.0f, (db + 96.0f) / 96.0f) * plotHeight;
}

float EqView::Geometry::bandX (int band) const noexcept
{
    return plotLeft + (float) band * plotWidth / (float) (bandCount - 1);
}

EqView::Geometry EqView::geometryFor (float w, float h) noexcept
{
    Geometry geometry;
    geometry.plotWidth = std::max (0.0f, std::max (0.0f, w - 20.0f) - 30.0f);
    geometry.plotHeight = std::max (0.0f, std::max (0.0f, h - 16.0f) - 16.0f);
    geometry.bottom = plotTop + geometry.plotHeight;
    geometry.right = plotLeft + geometry.plotWidth;
    geometry.centreY = plotTop + geometry.plotHeight / 2.0f;
    return geometry;
}

float EqView::bandFrequency (int band) noexcept
{
    return 20.0f * std::pow (1000.0f, (float) band / (float) (bandCount - 1));
}

float EqView::tiltDb (int band) noexcept
{
    // +3 dB an octave around 1 kHz, so that a voice's falling spectrum reads flatter.
    return 3.0f * std::log2 (bandFrequency (band) / 1000.0f);
}

// ---- the displays ----

float EqView::stepTowards (float display, float target) noexcept
{
    return target > display ? 0.5f * display + 0.5f * target : 0.88f * display + 0.12f * target;
}

void EqView::smooth (const float (&values)[bandCount], float (&out)[bandCount]) noexcept
{
    float power[bandCount];
    for (int k = 0; k < bandCount; ++k)
        power[k] = std::isfinite (values[k]) ? std::pow (10.0f, values[k] / 10.0f) : 0.0f;

    static constexpr float weights[9] = { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 4.0f, 3.0f, 2.0f, 1.0f };
    for (int k = 0; k < bandCount; ++k)
    {
        float sum = 0.0f;
        for (int j = -4; j <= 4; ++j)
            sum += weights[j + 4] * power[juce::jlimit (0, bandCount - 1, k + j)];
        out[k] = 10.0f * std::log10 (sum / 25.0f + 1.0e-14f);
    }
}

void EqView::timerCallback()
{
    refresh (juce::Time::getMillisecondCounterHiRes());
    // Hidden, the screen draws nothing, and is drawn whole when shown again.
    if (! showing (*this))
    {
        keptPicture.unplace();
        return;
    }
    for (const auto& area : advance())
        repaint (area);
}

void EqView::refresh (double nowMs)
{
    const auto& engine = processor.doubler;
    const int count = engine.spectrumCount.acquire();
    const bool fresh = count != lastSpectrumCount;
    lastSpectrumCount = count;

    if (fresh)
        lastFreshMs = nowMs;

    // A tick without a new spectrum soon after one is a gap between long host blocks,
    // not the end of the audio: the curves hold.
    if (fresh || nowMs - lastFreshMs >= holdMs)
    {
        for (int k = 0; k < bandCount; ++k)
        {
            const float tilt = tiltDb (k);
            const float lead = fresh ? engine.leadSpectrum[k].load() : floorDb;
            const float doubles = fresh ? engine.doublesSpectrum[k].load() : floorDb;
            leadDisplay[k] = stepTowards (leadDisplay[k], targetOf (lead, tilt));
            doublesDisplay[k] = stepTowards (doublesDisplay[k], targetOf (doubles, tilt));
        }
    }
}

std::array<juce::Point<float>, EqView::bandCount> EqView::spectrumPoints (const float (&display)[bandCount],
                                                                        const Geometry& geo) noexcept
{
    float smoothed[bandCount];
    smooth (display, smoothed);
    std::array<juce::Point<float>, bandCount> points;
    for (int k = 0; k < bandCount; ++k)
        points[(size_t) k] = { geo.bandX (k), geo.spectrumY (smoothed[k]) };
    return points;
}

std::array<float, EqView::bandCount> EqView::responseYs (const virelune::Parameters& p, double rate, const Geometry& geo)
{
    std::array<float, bandCount> ys;
    for (int k = 0; k < bandCount; ++k)
        ys[(size_t) k] = geo.levelY (virelune::Doubler::fxResponseDb (p, rate, bandFrequency (k)));
    return ys;
}

// ---- what a tick repaints ----

EqView::Shown EqView::shownNow() const
{
    Shown s;
    s.width = getWidth();
    s.height = getHeight();
    const auto geo = geometryFor ((float) s.width, (float) s.height);
    const auto params = processor.readParameters (false);
    s.low = currentValue (*eqLow);
    s.high = std::max (1.1f * s.low, currentValue (*eqHigh));
    s.gain = params.eqgain;
    s.dragging = dragging;
    s.response = responseYs (params, processor.doubler.sampleRate.load(), geo);
    return s;
}

bool EqView::sameSetup (const Shown& a, const Shown& b) noexcept
{
    return a.width == b.width && a.height == b.height && a.low == b.low && a.high == b.high && a.gain == b.gain
        && a.dragging == b.dragging && a.response == b.response;
}

curves::Curve EqView::deviceCurve (const float (&display)[bandCount]) const
{
    const auto points = spectrumPoints (display, geometryFor ((float) getWidth(), (float) getHeight()));
    curves::Curve curve (points.begin(), points.end());
    for (auto& p : curve)
        p = p.transformedBy (keptPicture.getTransform());
    return curve;
}

// The doubles' area over the plot's bottom, their glow and line, and the lead's line over
// them, as the framework would stroke them: mitered, flat ends. In each column only the
// rows the widest stroke of each curve reached and now reaches are drawn again: the
// doubles' area under both stays as it was.
void EqView::drawSpectra (const curves::Curve& doubles, const curves::Curve& lead)
{
    const auto geo = geometryFor ((float) getWidth(), (float) getHeight());
    const auto& t = keptPicture.getTransform();
    const float scale = keptPicture.getScale();
    const auto device = [&t] (float y) { return juce::Point<float> (0.0f, y).transformedBy (t).y; };
    using Joints = CurveImage::Joints;
    {
        const auto redraw = doublesPlot.redrawMoved (doubles, doublesGlowWidth * scale);
        doublesPlot.fill (doubles, device (geo.bottom),
                          juce::ColourGradient (doublesAreaTop, 0.0f, device (plotTop + 0.3f * geo.plotHeight),
                                                doublesAreaBottom, 0.0f, device (geo.bottom), false));
        doublesPlot.stroke (doubles, doublesGlowWidth * scale, Joints::mitered, doublesGlow, curves::glowSamplesPerPixel);
        doublesPlot.stroke (doubles, doublesLineWidth * scale, Joints::mitered, Theme::laiton);
    }
    const auto redraw = leadPlot.redrawMoved (lead, leadWidth * scale);
    leadPlot.stroke (lead, leadWidth * scale, Joints::mitered, leadLine);
}

// Between ticks the spectra move everywhere, but in each column only between where they
// were and where they are.
juce::RectangleList<int> EqView::advance()
{
    if (! keptPicture.isPlaced() || ! sameSetup (built, shownNow()))
    {
        keptPicture.unplace();
        return juce::RectangleList<int> (getLocalBounds());
    }
    auto doubles = deviceCurve (doublesDisplay);
    auto lead = deviceCurve (leadDisplay);
    if (doubles == doublesDrawn && lead == leadDrawn)
        return {};
    drawSpectra (doubles, lead);
    doublesDrawn = std::move (doubles);
    leadDrawn = std::move (lead);
    return keptPicture.takeLayerChanges();
}

// ---- mouse ----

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
    const float db = (geometry.centreY - mouseY) / (geometry.plotHeight / 2.0f) * 18.0f;
    return juce::jlimit (-12.0f, 12.0f, std::round (db * 10.0f) / 10.0f);
}

float EqView::edgeFrequencyAt (float mouseX, const Geometry& geometry) noexcept
{
    const float t = (mouseX - plotLeft) / geometry.plotWidth;
    return t < 0.0f ? 20.0f : 20.0f * std::pow (1000.0f, std::min (1.0f, t));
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
    repaint();
}

void EqView::mouseUp (const juce::MouseEvent&)
{
    if (dragging != nullptr)
        dragging->endChangeGesture();
    dragging = nullptr;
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
    repaint();
}

// ---- paint ----

// Under the curves: the background, the grids and the band, which change only with the
// size and the band's edges.
void EqView::paintBackdrop (juce::Graphics& g, float lo, float hi) const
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
        if (H > 0.0f)
        {
            g.setColour (Theme::grille.withAlpha ((juce::uint8) 0x8c));
            g.fillRect (juce::Rectangle<float> ((float) juce::roundToInt (x), plotTop, 1.0f, H));
        }
        g.setColour (Theme::texteFaible);
        g.drawText (hz < 1000 ? juce::String (hz) : juce::String (hz / 1000) + "K",
                    juce::Rectangle<float> (x - 20.0f, B + 2.0f, 40.0f, 14.0f), juce::Justification::centred, true);
    }

    // Level grid.
    for (const int db : { -12, -6, 0, 6, 12 })
    {
        const float y = geo.levelY ((float) db);
        if (W > 0.0f)
        {
            g.setColour (Theme::grille.withAlpha ((juce::uint8) (db == 0 ? 0xe6 : 0x66)));
            g.fillRect (juce::Rectangle<float> (plotLeft, (float) juce::roundToInt (y), W, 1.0f));
        }
        g.setColour (juce::Colour (0xa6f0b548));
        g.drawText ((db > 0 ? "+" : "") + juce::String (db), juce::Rectangle<float> (plotLeft - 28.0f, y - 7.0f, 24.0f, 14.0f),
                    juce::Justification::centredRight, true);
    }

    g.setColour (juce::Colour (0x14f0b548));
    g.fillRect (juce::Rectangle<float> (geo.x (lo), plotTop, std::max (0.0f, geo.x (hi) - geo.x (lo)), H));
}

void EqView::build (const Shown& setup)
{
    built = setup;
    const auto geo = geometryFor ((float) getWidth(), (float) getHeight());
    // The glow's reach around the plot, and a pixel more.
    const float margin = curves::reachOf (doublesGlowWidth, curves::Joints::mitered) + 2.0f;
    const auto area = juce::Rectangle<float> (plotLeft, plotTop, geo.plotWidth, geo.plotHeight)
                          .expanded (margin).transformedBy (keptPicture.getTransform()).getSmallestIntegerContainer();
    doublesPlot.setArea (area);
    leadPlot.setArea (area);
    doublesDrawn = deviceCurve (doublesDisplay);
    leadDrawn = deviceCurve (leadDisplay);
    drawSpectra (doublesDrawn, leadDrawn);
    keptPicture.renderUnder ([this, setup] (juce::Graphics& g) { paintBackdrop (g, setup.low, setup.high); });
    keptPicture.renderOver ([this, setup] (juce::Graphics& g) { paintOver (g, setup); });
    keptPicture.takeLayerChanges();
    keptPicture.invalidateAll();
}

void EqView::redrawWholeInPlace()
{
    if (keptPicture.isPlaced())
        build (built);
}

void EqView::paint (juce::Graphics& g)
{
    const auto setup = shownNow();
    keptPicture.paintScreen (g, *this, ! sameSetup (built, setup), [this, &setup] { build (setup); },
                             [this, &setup] (juce::Graphics& live) { paintLive (live, setup); },
                             [this, &setup] (juce::Graphics& live)
                             {
                                 paintBackdrop (live, setup.low, setup.high);
                                 paintOver (live, setup);
                             });
}

// Where the screen cannot keep a picture: every layer drawn by the framework.
void EqView::paintLive (juce::Graphics& g, const Shown& setup)
{
    keptPicture.unplace();
    const auto geo = geometryFor ((float) getWidth(), (float) getHeight());
    paintBackdrop (g, setup.low, setup.high);

    const auto doublesPoints = spectrumPoints (doublesDisplay, geo);
    juce::Path doublesArea;
    doublesArea.startNewSubPath (plotLeft, geo.bottom);
    for (const auto& point : doublesPoints)
        doublesArea.lineTo (point);
    doublesArea.lineTo (geo.right, geo.bottom);
    doublesArea.closeSubPath();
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
        for (int k = 0; k < bandCount; ++k)
            points[(size_t) k] = { geo.bandX (k), setup.response[(size_t) k] };
        response = lineThrough (points);
    }
    auto responseArea = response;
    responseArea.lineTo (R, geo.centreY);
    responseArea.lineTo (plotLeft, geo.centreY);
    responseArea.closeSubPath();
    g.setColour (juce::Colour (0x33c9702f));
    g.fillPath (responseArea);
    strokeCurve (g, response, 5.0f, juce::Colour (0x38e8553d));
    strokeCurve (g, response, 1.7f, juce::Colour (0xffeb715d));
    // Edge handles.
    for (const auto& [edge, hz] : { std::pair<const juce::RangedAudioParameter*, float> { eqLow, setup.low }, { eqHigh, setup.high } })
    {
        const bool held = setup.dragging == edge;
        const float x = geo.x (hz);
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
        x += Theme::textWidth (font, text) + 30.0f;
    }

    g.setFont (Theme::mono (11.0f, true));
    g.setColour (Theme::laiton);
    g.drawText (gainText (setup.gain), gainReadoutArea(), juce::Justification::centredLeft, true);

    ScreenSurface::paintScanlinesAndGloss (g, w, h);
    ScreenSurface::paintTopShadow (g, w);
}
