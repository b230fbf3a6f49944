#include "screens/PitchScreen.h"

#include "ui/Theme.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace pitchscreen;

namespace
{
// x of the frame n frames before the newest.
float frameX (const PitchView::Layout& layout, int n, int frames) noexcept
{
    return layout.right - (float) n * layout.plotWidth / (float) std::max (1, frames);
}

// A curve built frame by frame, which remembers whether its pen is down, so that a run
// of gaps lifts it once without looking at the last point again for every frame.
class CurveBuilder
{
public:
    explicit CurveBuilder (int frames) { curve.reserve ((size_t) frames + 2); }

    void add (float x, float y)
    {
        curve.emplace_back (x, y);
        penDown = ! curves::liftsPen (curve.back());
    }

    void lift()
    {
        if (penDown)
            curve.emplace_back (curve.back().x, std::numeric_limits<float>::quiet_NaN());
        penDown = false;
    }

    curves::Curve curve;

private:
    bool penDown = false;
};

curves::Curve toDevice (curves::Curve curve, const juce::AffineTransform& t)
{
    for (auto& p : curve)
        p = p.transformedBy (t);
    return curve;
}
} // namespace

curves::Curve PitchView::pitchPoints (const float* ring, int next, int frames, const Layout& layout, float median,
                                       const char* wanted)
{
    CurveBuilder built (frames);
    for (int n = frames; n >= 0; --n)
    {
        if (wanted != nullptr && wanted[n] == 0)
        {
            built.lift();
            continue;
        }
        const float hz = ring[(next - 1 - n) & ringMask];
        const float y = hz >= unvoicedBelowHz ? pitchY (midiOf (hz), median, layout.pitch) : -1.0f;
        if (! (hz >= unvoicedBelowHz) || y < layout.pitch.getY() || y > layout.pitch.getBottom())
            built.lift();
        else
            built.add (frameX (layout, n, frames), y);
    }
    return std::move (built.curve);
}

curves::Curve PitchView::stripPoints (const float* ring, const float* gateHz, int next, int frames,
                                      const Layout& layout, juce::Rectangle<float> panel, float range, const char* wanted)
{
    CurveBuilder built (frames);
    for (int n = frames; n >= 0; --n)
    {
        const int slot = (next - 1 - n) & ringMask;
        if ((wanted != nullptr && wanted[n] == 0) || (gateHz != nullptr && ! (gateHz[slot] >= unvoicedBelowHz)))
        {
            built.lift();
            continue;
        }
        const float v = juce::jlimit (-range, range, ring[slot]);
        built.add (frameX (layout, n, frames), panel.getCentreY() - v / range * panel.getHeight() / 2.0f);
    }
    return std::move (built.curve);
}

juce::Path PitchView::pitchCurve (const float* ring, int next, int frames, const Layout& layout, float median)
{
    return curves::pathOf (pitchPoints (ring, next, frames, layout, median));
}

juce::Path PitchView::stripCurve (const float* ring, const float* gateHz, int next, int frames,
                                  const Layout& layout, juce::Rectangle<float> panel, float range)
{
    return curves::pathOf (stripPoints (ring, gateHz, next, frames, layout, panel, range));
}

// The curves of one panel into its image, where it is open: the doubles' pitch under the
// lead (double 2 under double 1) and the lead over its glow; in each strip chart each
// double over its glow.
void PitchView::strokeCurves (CurveImage& plot, Panel panel, const char* only)
{
    const auto layout = layoutFor ((float) getWidth(), (float) getHeight());
    const auto t = scrolling.place (keptPicture.getTransform());
    const float scale = keptPicture.getScale();
    const int frames = built.frames;
    const auto stroke = [&plot, scale] (const curves::Curve& curve, const Stroke& style, juce::Colour voice)
    {
        plot.stroke (curve, style.width * scale, style.joints, style.colourOf (voice), style.samples);
    };
    if (panel == Panel::pitch)
    {
        for (int d = taken.voices - 1; d >= 0; --d)
            stroke (toDevice (pitchPoints (taken.doubleHz[d], taken.writeIndex, frames, layout, medianDrawn, only), t),
                    doublePitch, voiceColour (d));
        const auto lead = toDevice (pitchPoints (taken.lead, taken.writeIndex, frames, layout, medianDrawn, only), t);
        stroke (lead, leadGlow, Theme::texte);
        stroke (lead, leadLine, Theme::texte);
        return;
    }
    const bool deviation = panel == Panel::deviation;
    for (int d = 0; d < taken.voices; ++d)
    {
        const auto curve = toDevice (deviation ? stripPoints (taken.cents[d], taken.doubleHz[d], taken.writeIndex, frames, layout,
                                                              layout.deviation, built.deviationRange, only)
                                               : stripPoints (taken.timing[d], nullptr, taken.writeIndex, frames, layout,
                                                              layout.timing, built.timingRange, only),
                                     t);
        stroke (curve, stripGlow, voiceColour (d));
        stroke (curve, stripLine, voiceColour (d));
    }
}

void PitchView::drawCurvesWhole (bool keepPlace)
{
    const auto layout = layoutFor ((float) getWidth(), (float) getHeight());
    const auto& t = keptPicture.getTransform();
    const auto areaOf = [&t] (juce::Rectangle<float> panel, float margin)
    {
        return panel.expanded (margin).transformedBy (t).getSmallestIntegerContainer();
    };
    if (! keepPlace)
    {
        scrolling.restart();
        medianDrawn = taken.medianMidi;
    }
    scrolling.drawnUpTo (taken.writeIndex, taken.monitorCount);
    pitchCurves.setArea (areaOf (layout.pitch, pitchInkMargin));
    deviationCurves.setArea (areaOf (layout.deviation, stripInkMargin));
    timingCurves.setArea (areaOf (layout.timing, stripInkMargin));
    strokeCurves (pitchCurves, Panel::pitch, nullptr);
    strokeCurves (deviationCurves, Panel::deviation, nullptr);
    strokeCurves (timingCurves, Panel::timing, nullptr);
}

// Between ticks the curves only move: left by the frames that came, and up or down as
// the axis follows the median. Their images move by whole device pixels (the fraction of
// a frame's step carried to the next tick, the axis drawn at a median that moves by whole
// rows), and what is drawn again is what that uncovers: the newest frames, the oldest,
// and the stretches of the pitch curves that crossed the panel's edge.
juce::RectangleList<int> PitchView::scrollCurves()
{
    const auto layout = layoutFor ((float) getWidth(), (float) getHeight());
    const float scale = keptPicture.getScale();
    const int frames = built.frames;
    const int advanced = scrolling.slotsSince (taken.writeIndex, ringMask);
    const auto framesCame = scrolling.countedSince (taken.monitorCount);
    const float rowsPerSemitone = layout.pitch.getHeight() * scale / semitonesShown;
    const float rowsOff = (taken.medianMidi - medianDrawn) * rowsPerSemitone;
    // A median that moved out of all measure is followed by drawing the curves whole.
    const bool rowsCount = std::isfinite (rowsOff) && std::abs (rowsOff) < 1.0e6f;
    const int shift = rowsCount ? (int) std::lround (rowsOff) : 0;
    if (advanced == 0 && framesCame == 0 && rowsCount && shift == 0)
        return {};

    juce::RectangleList<int> repaints;
    const float medianBefore = medianDrawn;
    const bool moves = advanced < frames / 2 && framesCame < (std::uint32_t) frames && rowsCount
                    && std::abs (shift) < (int) (0.25f * layout.pitch.getHeight() * scale);
    if (! moves)
    {
        drawCurvesWhole (false);
        repaints = placeAxis (medianBefore);
    }
    else
    {
        const float step = layout.plotWidth / (float) std::max (1, frames) * scale; // device pixels a frame
        const float pitchReach = pitchInkMargin * scale + ScrollingCurves::placementSlack;
        const float stripReach = stripInkMargin * scale + ScrollingCurves::placementSlack;
        const int moved = scrolling.move (frames, advanced, step, stripReach);
        if (shift != 0)
            medianDrawn += (float) shift / rowsPerSemitone;
        const auto t = scrolling.place (keptPicture.getTransform());
        const auto xOf = [&] (int n) { return juce::Point<float> (frameX (layout, n, frames), 0.0f).transformedBy (t).x; };

        auto pitchRedraw = ScrollingCurves::scroll (pitchCurves, moved, shift, xOf (advanced), xOf (frames), pitchReach);
        const auto deviationRedraw = ScrollingCurves::scroll (deviationCurves, moved, 0, xOf (advanced), xOf (frames), stripReach);
        const auto timingRedraw = ScrollingCurves::scroll (timingCurves, moved, 0, xOf (advanced), xOf (frames), stripReach);
        if (shift != 0)
            for (int n = 0; n <= frames; ++n)
                if (crossedPanelEdge (n, medianBefore, layout))
                    scrolling.openAround (pitchRedraw, pitchCurves, n, xOf (n + 1), xOf (n - 1), pitchReach);

        const char* const only = scrolling.framesToStroke();
        strokeCurves (pitchCurves, Panel::pitch, only);
        strokeCurves (deviationCurves, Panel::deviation, only);
        strokeCurves (timingCurves, Panel::timing, only);
        scrolling.drawnUpTo (taken.writeIndex, taken.monitorCount);
        if (shift != 0)
            repaints = placeAxis (medianBefore);
    }

    repaints.add (keptPicture.takeLayerChanges());
    return repaints;
}

// A frame of a pitch curve that came onto the panel or left it as the median moved from
// `medianBefore` changes the stretches beside it.
bool PitchView::crossedPanelEdge (int n, float medianBefore, const Layout& layout) const
{
    const auto inside = [&] (float hz, float median)
    {
        if (! (hz >= unvoicedBelowHz))
            return false;
        const float y = pitchY (midiOf (hz), median, layout.pitch);
        return y >= layout.pitch.getY() && y <= layout.pitch.getBottom();
    };
    const auto crossed = [&] (float hz) { return inside (hz, medianBefore) != inside (hz, medianDrawn); };
    const int slot = (taken.writeIndex - 1 - n) & ringMask;
    bool any = crossed (taken.lead[slot]);
    for (int d = 0; d < taken.voices; ++d)
        any = any || crossed (taken.doubleHz[d][slot]);
    return any;
}
