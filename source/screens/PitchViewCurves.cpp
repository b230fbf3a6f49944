#include "screens/PitchScreen.h"

#include "editor/Theme.h"

#include <climits>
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

// Lifts the pen of a curve (once for a run of lifts).
void lift (curves::Curve& curve)
{
    if (! curve.empty() && std::isfinite (curve.back().y))
        curve.emplace_back (curve.back().x, std::numeric_limits<float>::quiet_NaN());
}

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
    curves::Curve curve;
    curve.reserve ((size_t) frames + 2);
    for (int n = frames; n >= 0; --n)
    {
        if (wanted != nullptr && wanted[n] == 0)
        {
            lift (curve);
            continue;
        }
        const float hz = ring[(next - 1 - n) & ringMask];
        const float y = hz >= unvoicedBelowHz ? pitchY (midiOf (hz), median, layout.pitch) : -1.0f;
        if (! (hz >= unvoicedBelowHz) || y < layout.pitch.getY() || y > layout.pitch.getBottom())
            lift (curve);
        else
            curve.emplace_back (frameX (layout, n, frames), y);
    }
    return curve;
}

curves::Curve PitchView::stripPoints (const float* ring, const float* gateHz, int next, int frames,
                                      const Layout& layout, juce::Rectangle<float> panel, float range, const char* wanted)
{
    curves::Curve curve;
    curve.reserve ((size_t) frames + 2);
    for (int n = frames; n >= 0; --n)
    {
        const int slot = (next - 1 - n) & ringMask;
        if ((wanted != nullptr && wanted[n] == 0) || (gateHz != nullptr && ! (gateHz[slot] >= unvoicedBelowHz)))
        {
            lift (curve);
            continue;
        }
        const float v = juce::jlimit (-range, range, ring[slot]);
        curve.emplace_back (frameX (layout, n, frames), panel.getCentreY() - v / range * panel.getHeight() / 2.0f);
    }
    return curve;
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
void PitchView::strokeCurves (CurveImage& plot, int panel, const char* only)
{
    const auto layout = layoutFor ((float) getWidth(), (float) getHeight());
    const auto t = scrolling.place (keptPicture.getTransform());
    const float scale = keptPicture.getScale();
    const int frames = built.frames;
    using Joints = CurveImage::Joints;
    if (panel == 0)
    {
        for (int d = voices - 1; d >= 0; --d)
            plot.stroke (toDevice (pitchPoints (doubleHzHistory[d], writeIndex, frames, layout, medianDrawn, only), t),
                         doubleWidth * scale, Joints::round, voiceColour (d).withAlpha ((juce::uint8) 0xd9));
        const auto lead = toDevice (pitchPoints (leadHistory, writeIndex, frames, layout, medianDrawn, only), t);
        plot.stroke (lead, leadGlowWidth * scale, Joints::round, Theme::texte.withAlpha ((juce::uint8) 0x2e),
                     curves::glowSamplesPerPixel);
        plot.stroke (lead, leadWidth * scale, Joints::round, Theme::texte);
        return;
    }
    const bool deviation = panel == 1;
    for (int d = 0; d < voices; ++d)
    {
        const auto curve = toDevice (deviation ? stripPoints (centsHistory[d], doubleHzHistory[d], writeIndex, frames, layout,
                                                              layout.deviation, built.deviationRange, only)
                                               : stripPoints (timingHistory[d], nullptr, writeIndex, frames, layout,
                                                              layout.timing, built.timingRange, only),
                                     t);
        plot.stroke (curve, stripGlowWidth * scale, Joints::mitered, voiceColour (d).withAlpha ((juce::uint8) 0x40),
                     curves::glowSamplesPerPixel);
        plot.stroke (curve, stripWidth * scale, Joints::mitered, voiceColour (d));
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
        medianDrawn = medianMidi;
    }
    drawnWriteIndex = writeIndex;
    drawnMonitorCount = lastMonitorCount;
    pitchCurves.setArea (areaOf (layout.pitch, pitchInkMargin));
    deviationCurves.setArea (areaOf (layout.deviation, stripInkMargin));
    timingCurves.setArea (areaOf (layout.timing, stripInkMargin));
    strokeCurves (pitchCurves, 0, nullptr);
    strokeCurves (deviationCurves, 1, nullptr);
    strokeCurves (timingCurves, 2, nullptr);
}

// Between ticks the curves only move: left by the frames that came, and up or down as
// the axis follows the median. Their images move by whole device pixels (the fraction of
// a frame's step carried to the next tick, the axis drawn at a median that moves by whole
// rows), and what is drawn again is what that uncovers: the newest frames, the oldest,
// and the stretches of the pitch curves that crossed the panel's edge.
juce::RectangleList<int> PitchView::advanceCurves()
{
    const auto layout = layoutFor ((float) getWidth(), (float) getHeight());
    const float scale = keptPicture.getScale();
    const int frames = built.frames;
    const int advanced = (writeIndex - drawnWriteIndex) & ringMask;
    const auto framesCame = (std::uint32_t) lastMonitorCount - (std::uint32_t) drawnMonitorCount;
    const float rowsPerSemitone = layout.pitch.getHeight() * scale / semitonesShown;
    const float rowsOff = (medianMidi - medianDrawn) * rowsPerSemitone;
    const int shift = std::isfinite (rowsOff) && std::abs (rowsOff) < 1.0e6f ? (int) std::lround (rowsOff) : INT_MAX;
    if (advanced == 0 && framesCame == 0 && shift == 0)
        return {};

    juce::RectangleList<int> repaints;
    const float medianBefore = medianDrawn;
    const bool moves = advanced < frames / 2 && framesCame < (std::uint32_t) frames
                    && std::abs (shift) < (int) (0.25f * layout.pitch.getHeight() * scale);
    if (! moves)
    {
        drawCurvesWhole (false);
        repaints = placeAxis (medianBefore);
    }
    else
    {
        const float step = layout.plotWidth / (float) std::max (1, frames) * scale; // device pixels a frame
        const int moved = scrolling.advance (advanced, step);
        if (shift != 0)
            medianDrawn += (float) shift / rowsPerSemitone;
        const auto t = scrolling.place (keptPicture.getTransform());
        const auto xOf = [&] (int n) { return juce::Point<float> (frameX (layout, n, frames), 0.0f).transformedBy (t).x; };

        // Only the frames near the columns drawn again are needed: those whose strokes
        // reach into them, and a stretch beyond, so that no end of a curve cut short
        // there shows.
        const float pitchReach = pitchInkMargin * scale + 2.0f, stripReach = stripInkMargin * scale + 2.0f;
        wanted.assign ((size_t) frames + 1, 0);
        const int margin = (int) std::ceil (2.0f * stripReach / std::max (0.01f, step)) + 2;
        const auto want = [&] (int from, int to)
        {
            for (int n = std::max (0, from); n <= std::min (frames, to); ++n)
                wanted[(size_t) n] = 1;
        };
        want (0, advanced + margin);
        want (frames - margin, frames);
        auto pitchRedraw = ScrollingCurves::scroll (pitchCurves, moved, shift, xOf (advanced), xOf (frames), pitchReach);
        const auto deviationRedraw = ScrollingCurves::scroll (deviationCurves, moved, 0, xOf (advanced), xOf (frames), stripReach);
        const auto timingRedraw = ScrollingCurves::scroll (timingCurves, moved, 0, xOf (advanced), xOf (frames), stripReach);

        if (shift != 0)
        {
            // A frame that came onto the panel or left it changes the stretches beside it.
            const auto inside = [&] (float hz, float median)
            {
                if (! (hz >= unvoicedBelowHz))
                    return false;
                const float y = pitchY (midiOf (hz), median, layout.pitch);
                return y >= layout.pitch.getY() && y <= layout.pitch.getBottom();
            };
            for (int n = 0; n <= frames; ++n)
            {
                const int slot = (writeIndex - 1 - n) & ringMask;
                bool crossed = inside (leadHistory[slot], medianBefore) != inside (leadHistory[slot], medianDrawn);
                for (int d = 0; d < voices; ++d)
                    crossed = crossed || inside (doubleHzHistory[d][slot], medianBefore) != inside (doubleHzHistory[d][slot], medianDrawn);
                if (! crossed)
                    continue;
                want (n - margin, n + margin);
                ScrollingCurves::open (pitchRedraw, pitchCurves, xOf (n + 1), xOf (n - 1), pitchReach);
            }
        }

        strokeCurves (pitchCurves, 0, wanted.data());
        strokeCurves (deviationCurves, 1, wanted.data());
        strokeCurves (timingCurves, 2, wanted.data());
        drawnWriteIndex = writeIndex;
        drawnMonitorCount = lastMonitorCount;
        if (shift != 0)
            repaints = placeAxis (medianBefore);
    }

    repaints.add (keptPicture.takeLayerChanges());
    return repaints;
}
