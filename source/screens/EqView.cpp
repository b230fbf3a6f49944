#include "screens/EqView.h"

#include "processor/ParameterIds.h"
#include "screens/EqScreen.h"
#include "screens/ScreenSurface.h"
#include "ui/OpaqueInside.h"
#include "ui/RawParameter.h"
#include "ui/Theme.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace eqscreen;

namespace
{
namespace ids = virelune::ids;

// A value from the engine, tilted, as a display target: anything that is not a
// plausible level (a NaN too) is the floor.
float targetOf (float engineDb, float tilt) noexcept
{
    const float target = engineDb + tilt;
    return target > -200.0f && target < 60.0f ? target : EqView::floorDb;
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
    shown = shownNow();
    startTimerHz (30);
}

EqView::~EqView()
{
    stopTimer();
    // Closed in the middle of a drag: the host must not stay in its touch state.
    if (dragging != nullptr)
        dragging->endChangeGesture();
}

// ---- the bands ----

float EqView::bandFrequency (int band) noexcept
{
    return Geometry::hzAcross ((float) band / (float) (bandCount - 1));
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

void EqView::resized()
{
    shown = shownNow();
}

void EqView::timerCallback()
{
    refresh (juce::Time::getMillisecondCounterHiRes());
    if (keptPicture.keepIfShowing (showing (*this)))
        for (const auto& r : advance())
            repaint (r);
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
    s.band = eqscreen::bandOn (geo, currentValue (*eqLow), currentValue (*eqHigh));
    s.gain = params.eqgain;
    s.dragging = dragging;
    s.response = responseYs (params, processor.doubler.sampleRate.load(), geo);
    return s;
}

bool EqView::sameSetup (const Shown& a, const Shown& b) noexcept
{
    return a.width == b.width && a.height == b.height && a.band.low == b.band.low && a.band.high == b.band.high
        && a.gain == b.gain && a.dragging == b.dragging && a.response == b.response;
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
    shown = shownNow();
    if (! keptPicture.keepPlaceUnless (! sameSetup (built, shown)))
        return juce::RectangleList<int> (getLocalBounds());
    auto doubles = deviceCurve (doublesDisplay);
    auto lead = deviceCurve (leadDisplay);
    if (doubles == doublesDrawn && lead == leadDrawn)
        return {};
    drawSpectra (doubles, lead);
    doublesDrawn = std::move (doubles);
    leadDrawn = std::move (lead);
    return keptPicture.takeLayerChanges();
}
