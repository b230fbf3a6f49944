#include "screens/PitchView.h"

#include "editor/OpaqueInside.h"
#include "editor/Theme.h"
#include "engine/mic/Models.h"
#include "processor/ParameterIds.h"
#include "screens/InkColumns.h"
#include "screens/PartialRepaint.h"
#include "screens/ScreenSurface.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>

namespace
{
namespace ids = virelune::ids;

constexpr float plotLeft = 46.0f;
constexpr float plotTop = 8.0f;
constexpr float semitonesShown = 26.0f;
constexpr float unvoicedBelowHz = 40.0f;
constexpr int ringMask = PitchView::ringSize - 1;

// Stroke widths: the doubles' pitch, the lead and its glow, and the strip charts' curves
// over their glow (mitered).
constexpr float doubleWidth = 1.4f;
constexpr float leadWidth = 2.2f;
constexpr float leadGlowWidth = 3.5f * leadWidth;
constexpr float stripWidth = 1.4f;
constexpr float stripGlowWidth = 4.0f;

// Slices of the plot in which the curves' ink is followed between ticks: narrow enough
// that a tick repaints little more than the curves' own band.
constexpr float inkSliceWidth = 32.0f;

int inkSlicesFor (float plotWidth) noexcept
{
    return std::max (1, (int) std::ceil (plotWidth / inkSliceWidth));
}

// How far around its panel a stroke of a curve reaches: the lead's glow, or a strip's
// glow at a mitered turn (the tip up to three widths past the side).
constexpr float pitchInkMargin = 0.5f * leadGlowWidth + 1.0f;
constexpr float stripInkMargin = 3.5f * stripGlowWidth + 1.0f;

const char* const noteNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
const char* const whiteKeys = "101011010101"; // by pitch class

int pitchClass (int midi) noexcept
{
    return ((midi % 12) + 12) % 12;
}

// Frames in four seconds of analysis hops, at most a full ring.
int fourSecondsOfFrames (double sampleRate, int hop) noexcept
{
    if (hop <= 0 || ! (sampleRate > 0.0))
        return 0;
    return (int) std::min ((double) PitchView::ringSize, 4.0 * sampleRate / (double) hop);
}

// x of the frame n frames before the newest.
float frameX (const PitchView::Layout& layout, int n, int frames) noexcept
{
    return layout.right - (float) n * layout.plotWidth / (float) std::max (1, frames);
}

// Lifts the pen of a curve (once for a run of lifts).
void lift (functionplot::Curve& curve)
{
    if (! curve.empty() && std::isfinite (curve.back().y))
        curve.emplace_back (curve.back().x, std::numeric_limits<float>::quiet_NaN());
}

functionplot::Curve toDevice (functionplot::Curve curve, const juce::AffineTransform& t)
{
    for (auto& p : curve)
        p = p.transformedBy (t);
    return curve;
}
} // namespace

PitchView::PitchView (VireluneProcessor& p)
    : processor (p),
      pitchDepth (p.apvts, ids::pitch),
      timingDepth (p.apvts, ids::timing),
      mic1 (p.apvts, ids::mic1),
      mic2 (p.apvts, ids::mic2)
{
    // Frames from before the screen existed are never shown.
    lastMonitorCount = processor.doubler.monitorCount.acquire();
    medianScratch.reserve (ringSize);
    opaqueinside::mark (*this, ScreenSurface::opaqueInset);
    startTimerHz (30);
}

PitchView::~PitchView()
{
    stopTimer();
}

juce::Colour PitchView::voiceColour (int index)
{
    static const std::array<juce::Colour, 4> colours { juce::Colour (0xfff0b548), juce::Colour (0xffc9702f),
                                                       juce::Colour (0xffe8553d), juce::Colour (0xffb4bdd0) };
    return colours[(size_t) (index & 3)];
}

PitchView::Layout PitchView::layoutFor (float w, float h) noexcept
{
    Layout layout;
    layout.plotWidth = std::max (0.0f, std::max (0.0f, w - 24.0f) - 34.0f);
    layout.right = plotLeft + layout.plotWidth;
    layout.available = std::max (0.0f, h - 16.0f);

    const float h1 = std::min (layout.available, 0.56f * layout.available);
    float rest = layout.available - h1;
    const float gap1 = std::min (rest, 6.0f);
    rest -= gap1;
    // Below about 46 px half the rest less 3 would go negative.
    const float h2 = std::max (0.0f, std::min (rest, 0.5f * rest - 3.0f));
    rest -= h2;
    const float gap2 = std::min (rest, 6.0f);
    rest -= gap2;

    layout.pitch = { plotLeft, plotTop, layout.plotWidth, h1 };
    layout.deviation = { plotLeft, plotTop + h1 + gap1, layout.plotWidth, h2 };
    layout.timing = { plotLeft, layout.deviation.getY() + h2 + gap2, layout.plotWidth, rest };
    return layout;
}

int PitchView::visibleFrames (double sampleRate, int hop) noexcept
{
    return std::min (ringSize - 1, fourSecondsOfFrames (sampleRate, hop));
}

float PitchView::midiOf (float hz) noexcept
{
    return 12.0f * std::log2 (hz / 440.0f) + 69.0f;
}

float PitchView::pitchY (float midi, float median, juce::Rectangle<float> panel) noexcept
{
    const float low = median - semitonesShown / 2.0f;
    return panel.getBottom() - (midi - low) * panel.getHeight() / semitonesShown;
}

juce::String PitchView::noteLabel (int midi)
{
    const int octave = (midi - pitchClass (midi)) / 12 - 1;
    return juce::String (noteNames[pitchClass (midi)]) + juce::String (octave);
}

float PitchView::stripRange (float rawValue) noexcept
{
    const float r = 1.3f * rawValue;
    return r <= 28.0f ? 40.0f : r <= 60.0f ? 80.0f : 150.0f;
}

juce::StringArray PitchView::legendTexts (int rendered, int model1, int model2)
{
    juce::StringArray texts { "LEAD" };
    const int models[2] = { model1, model2 };
    for (int d = 0; d < rendered && d < 2; ++d)
    {
        auto text = "DOUBLE " + juce::String (d + 1);
        if (models[d] > 0)
            text += Theme::utf8 (" \xc2\xb7 ") + virelune::mic::modelAt (models[d]).name;
        texts.add (text);
    }
    return texts;
}

functionplot::Curve PitchView::pitchPoints (const float* ring, int next, int frames, const Layout& layout, float median)
{
    functionplot::Curve curve;
    curve.reserve ((size_t) frames + 2);
    for (int n = frames; n >= 0; --n)
    {
        const float hz = ring[(next - 1 - n) & ringMask];
        const float y = hz >= unvoicedBelowHz ? pitchY (midiOf (hz), median, layout.pitch) : -1.0f;
        if (! (hz >= unvoicedBelowHz) || y < layout.pitch.getY() || y > layout.pitch.getBottom())
            lift (curve);
        else
            curve.emplace_back (frameX (layout, n, frames), y);
    }
    return curve;
}

functionplot::Curve PitchView::stripPoints (const float* ring, const float* gateHz, int next, int frames,
                                            const Layout& layout, juce::Rectangle<float> panel, float range)
{
    functionplot::Curve curve;
    curve.reserve ((size_t) frames + 2);
    for (int n = frames; n >= 0; --n)
    {
        const int slot = (next - 1 - n) & ringMask;
        if (gateHz != nullptr && ! (gateHz[slot] >= unvoicedBelowHz))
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
    return functionplot::pathOf (pitchPoints (ring, next, frames, layout, median));
}

juce::Path PitchView::stripCurve (const float* ring, const float* gateHz, int next, int frames,
                                  const Layout& layout, juce::Rectangle<float> panel, float range)
{
    return functionplot::pathOf (stripPoints (ring, gateHz, next, frames, layout, panel, range));
}

void PitchView::timerCallback()
{
    auto& engine = processor.doubler;

    const auto count = (std::uint32_t) engine.monitorCount.acquire();
    auto start = (std::uint32_t) lastMonitorCount;
    if (count - start > (std::uint32_t) ringSize)
        start = count - (std::uint32_t) (ringSize / 2); // starved or run away: the newest half only

    for (auto index = start; index != count; ++index)
    {
        const auto& frame = engine.monitor[index & (std::uint32_t) ringMask];
        leadHistory[writeIndex] = frame.leadHz.load();
        for (int d = 0; d < 2; ++d)
        {
            doubleHzHistory[d][writeIndex] = frame.doubleHz[d].load();
            centsHistory[d][writeIndex] = frame.pitchCents[d].load();
            timingHistory[d][writeIndex] = frame.timingMs[d].load();
        }
        writeIndex = (writeIndex + 1) & ringMask;
    }
    lastMonitorCount = (int) count;
    voices = juce::jlimit (1, 2, (int) engine.monitorVoices.load());

    // The axis follows the upper median of the voiced lead frames of the last four seconds.
    const int window = fourSecondsOfFrames (engine.sampleRate.load(), engine.analysisHop.load());
    medianScratch.clear();
    for (int n = 0; n < window; ++n)
    {
        const float hz = leadHistory[(writeIndex - 1 - n) & ringMask];
        if (hz > unvoicedBelowHz)
            medianScratch.push_back (midiOf (hz));
    }
    if (! medianScratch.empty())
    {
        const auto middle = medianScratch.begin() + (std::ptrdiff_t) (medianScratch.size() / 2);
        std::nth_element (medianScratch.begin(), middle, medianScratch.end());
        medianMidi += 0.08f * (*middle - medianMidi);
    }

    // Hidden, the screen keeps its history but draws nothing.
    repaintWhatChanged (*this, showing (*this));
}

PitchView::Shown PitchView::shownNow() const
{
    Shown s;
    s.width = getWidth();
    s.height = getHeight();
    const auto& engine = processor.doubler;
    s.frames = visibleFrames (engine.sampleRate.load(), engine.analysisHop.load());
    s.voices = voices;
    s.mic1 = mic1.index (0, virelune::mic::modelCount - 1);
    s.mic2 = mic2.index (0, virelune::mic::modelCount - 1);
    s.deviationRange = stripRange (pitchDepth.load());
    s.timingRange = stripRange (timingDepth.load());
    s.medianMidi = medianMidi;
    s.framesCopied = lastMonitorCount;

    const auto layout = layoutFor ((float) s.width, (float) s.height);
    const int slices = inkSlicesFor (layout.plotWidth);
    s.pitchInk = InkColumns (plotLeft, layout.right, slices);
    s.deviationInk = InkColumns (plotLeft, layout.right, slices);
    s.timingInk = InkColumns (plotLeft, layout.right, slices);
    for (int d = 0; d < voices; ++d)
    {
        s.pitchInk.addStroke (pitchPoints (doubleHzHistory[d], writeIndex, s.frames, layout, medianMidi), doubleWidth, false);
        s.deviationInk.addStroke (stripPoints (centsHistory[d], doubleHzHistory[d], writeIndex, s.frames, layout,
                                               layout.deviation, s.deviationRange),
                                  stripGlowWidth, true);
        s.timingInk.addStroke (stripPoints (timingHistory[d], nullptr, writeIndex, s.frames, layout, layout.timing, s.timingRange),
                               stripGlowWidth, true);
    }
    s.pitchInk.addStroke (pitchPoints (leadHistory, writeIndex, s.frames, layout, medianMidi), leadGlowWidth, false);
    return s;
}

bool PitchView::sameSetup (const Shown& a, const Shown& b) noexcept
{
    return a.width == b.width && a.height == b.height && a.frames == b.frames && a.voices == b.voices
        && a.mic1 == b.mic1 && a.mic2 == b.mic2 && a.deviationRange == b.deviationRange && a.timingRange == b.timingRange;
}

juce::RectangleList<int> PitchView::changedArea (const Shown& before, const Shown& now)
{
    // A pixel's worth of the edges' smoothing, at the smallest scale of the window.
    constexpr float smoothing = 1.5f;
    // Rectangles that may overlap: the window joins them into its own area to repaint.
    juce::RectangleList<int> area;
    const auto addAll = [&area] (const juce::RectangleList<int>& more)
    {
        for (const auto& r : more)
            area.addWithoutMerging (r);
    };
    const bool axisMoved = now.medianMidi != before.medianMidi;
    if (axisMoved || now.framesCopied != before.framesCopied)
    {
        addAll (now.pitchInk.changedSince (before.pitchInk, smoothing));
        addAll (now.deviationInk.changedSince (before.deviationInk, smoothing));
        addAll (now.timingInk.changedSince (before.timingInk, smoothing));
    }

    if (axisMoved)
    {
        // The axis moved: its labels, left of the plot, and the grid lines that moved to
        // another row, from the one they left.
        const auto layout = layoutFor ((float) now.width, (float) now.height);
        area.addWithoutMerging ({ 0, 0, (int) plotLeft, now.height });
        const auto rowsOf = [&] (float median)
        {
            std::vector<std::pair<int, int>> rows; // (note, row)
            const float low = median - semitonesShown / 2.0f;
            for (int m = (int) std::ceil (low); m <= (int) (low + semitonesShown); ++m)
                rows.emplace_back (m, (int) pitchY ((float) m, median, layout.pitch));
            return rows;
        };
        const auto rowsBefore = rowsOf (before.medianMidi), rowsNow = rowsOf (now.medianMidi);
        const juce::Rectangle<int> row ((int) plotLeft, 0, (int) std::ceil (layout.plotWidth) + 1, 1);
        for (const auto& r : rowsBefore)
            if (std::find (rowsNow.begin(), rowsNow.end(), r) == rowsNow.end())
                area.addWithoutMerging (row.withY (r.second));
        for (const auto& r : rowsNow)
            if (std::find (rowsBefore.begin(), rowsBefore.end(), r) == rowsBefore.end())
                area.addWithoutMerging (row.withY (r.second));
    }
    return area;
}

void PitchView::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto layout = layoutFor (w, h);
    const auto& engine = processor.doubler;
    const int frames = visibleFrames (engine.sampleRate.load(), engine.analysisHop.load());
    const float W = layout.plotWidth;

    ScreenSurface::paintBackground (g, *this, backdrop);

    // Semitone grid, C E G labelled.
    g.setFont (Theme::mono (10.0f, false));
    const float low = medianMidi - semitonesShown / 2.0f;
    for (int m = (int) std::ceil (low); m <= (int) (low + semitonesShown); ++m)
    {
        const int c = pitchClass (m);
        const float y = pitchY ((float) m, medianMidi, layout.pitch);
        if (W > 0.0f)
        {
            g.setColour (juce::Colour (c == 0 ? 0xe62a3656 : whiteKeys[c] == '1' ? 0x592a3656 : 0x262a3656));
            g.fillRect (juce::Rectangle<float> (plotLeft, (float) (int) y, W, 1.0f));
        }
        if (c == 0 || c == 4 || c == 7)
        {
            g.setColour (c == 0 ? juce::Colour (0xe6f0b548) : Theme::texteFaible);
            g.drawText (noteLabel (m), juce::Rectangle<float> (10.0f, y - 6.0f, 30.0f, 12.0f),
                        juce::Justification::centredRight, true);
        }
    }

    // One line a second.
    if (layout.available > 0.0f)
    {
        g.setColour (juce::Colour (0x592a3656));
        for (int k = 1; k <= 3; ++k)
            g.fillRect (juce::Rectangle<float> ((float) (int) (layout.right - (float) k * W / 4.0f), plotTop, 1.0f, layout.available));
    }

    const auto toDevice = ScreenSurface::deviceTransform (g, *this);
    const auto key = curvesKeyNow (toDevice, frames);
    if (! (key == curvesDrawn))
        drawCurves (key, layout);
    pitchCurves.draw (g, toDevice);

    paintStrip (g, layout.deviation, deviationCurves, toDevice, key.deviationRange, "PITCH DEVIATION", "CT");
    paintStrip (g, layout.timing, timingCurves, toDevice, key.timingRange, "TIMING", "MS");
    paintLegend (g, layout);

    ScreenSurface::paintScanlinesAndGloss (g, w, h);
    ScreenSurface::paintTopShadow (g, w);
}

bool PitchView::CurvesKey::operator== (const CurvesKey& o) const noexcept
{
    return toDevice == o.toDevice && width == o.width && height == o.height && frames == o.frames && voices == o.voices
        && framesCopied == o.framesCopied && writeIndex == o.writeIndex && medianMidi == o.medianMidi
        && deviationRange == o.deviationRange && timingRange == o.timingRange;
}

PitchView::CurvesKey PitchView::curvesKeyNow (const juce::AffineTransform& toDevice, int frames) const
{
    CurvesKey key;
    key.toDevice = toDevice;
    key.width = getWidth();
    key.height = getHeight();
    key.frames = frames;
    key.voices = voices;
    key.framesCopied = lastMonitorCount;
    key.writeIndex = writeIndex;
    key.medianMidi = medianMidi;
    key.deviationRange = stripRange (pitchDepth.load());
    key.timingRange = stripRange (timingDepth.load());
    return key;
}

// The curves of the three panels into their images: the doubles' pitch under the lead
// (double 2 under double 1) and the lead over its glow; in each strip chart each double
// over its glow.
void PitchView::drawCurves (const CurvesKey& key, const Layout& layout)
{
    curvesDrawn = key;
    const auto& t = key.toDevice;
    const float scale = std::sqrt (std::abs (t.getDeterminant()));
    const auto areaOf = [&t] (juce::Rectangle<float> panel, float margin)
    {
        return panel.expanded (margin).transformedBy (t).getSmallestIntegerContainer();
    };
    using Joints = FunctionPlot::Joints;

    pitchCurves.setArea (areaOf (layout.pitch, pitchInkMargin));
    for (int d = voices - 1; d >= 0; --d)
        pitchCurves.stroke (toDevice (pitchPoints (doubleHzHistory[d], writeIndex, key.frames, layout, medianMidi), t),
                            doubleWidth * scale, Joints::round, voiceColour (d).withAlpha ((juce::uint8) 0xd9));
    const auto lead = toDevice (pitchPoints (leadHistory, writeIndex, key.frames, layout, medianMidi), t);
    pitchCurves.stroke (lead, leadGlowWidth * scale, Joints::round, Theme::texte.withAlpha ((juce::uint8) 0x2e),
                        functionplot::glowSamplesPerPixel);
    pitchCurves.stroke (lead, leadWidth * scale, Joints::round, Theme::texte);

    // The strip charts do not follow the axis: when only frames came, their images move
    // left by the whole device pixels those frames span (the fraction carried to the
    // next tick, the curves drawn that fraction to the right of their place, less than
    // a pixel), and only their ends are drawn again.
    const auto before = stripsDrawn;
    stripsDrawn = key;
    const int advanced = (key.writeIndex - before.writeIndex) & ringMask;
    const auto framesCame = (std::uint32_t) key.framesCopied - (std::uint32_t) before.framesCopied;
    const bool scrolls = key.toDevice == before.toDevice && key.width == before.width && key.height == before.height
                      && key.frames == before.frames && key.voices == before.voices
                      && key.deviationRange == before.deviationRange && key.timingRange == before.timingRange
                      && advanced > 0 && advanced < key.frames / 2 && framesCame < (std::uint32_t) key.frames;
    const float step = layout.plotWidth / (float) std::max (1, key.frames) * scale; // device pixels a frame
    int moved = 0;
    if (scrolls)
    {
        stripCarry += (float) advanced * step;
        moved = (int) std::floor (stripCarry);
        stripCarry -= (float) moved;
    }
    else
    {
        stripCarry = 0.5f;
    }
    const auto shifted = juce::AffineTransform::translation (stripCarry - 0.5f, 0.0f);

    const auto strip = [&] (FunctionPlot& plot, juce::Rectangle<float> panel, const float (&rings)[2][ringSize], float range, bool gated)
    {
        const auto drawAll = [&]
        {
            for (int d = 0; d < voices; ++d)
            {
                const auto curve = toDevice (stripPoints (rings[d], gated ? doubleHzHistory[d] : nullptr, writeIndex, key.frames,
                                                          layout, panel, range), t.followedBy (shifted));
                plot.stroke (curve, stripGlowWidth * scale, Joints::mitered, voiceColour (d).withAlpha ((juce::uint8) 0x40),
                             functionplot::glowSamplesPerPixel);
                plot.stroke (curve, stripWidth * scale, Joints::mitered, voiceColour (d));
            }
        };
        if (! scrolls)
        {
            plot.setArea (areaOf (panel, stripInkMargin));
            drawAll();
            return;
        }
        plot.scroll (moved);
        // In the image's columns: the newest frames and the oldest, with all that a
        // stroke of them reaches.
        const float left = (float) plot.getArea().getX();
        const float reach = stripInkMargin * scale + 2.0f;
        const auto columnOf = [&] (int n) { return juce::Point<float> (frameX (layout, n, key.frames), 0.0f).transformedBy (t).x + stripCarry - 0.5f - left; };
        plot.redrawColumns ((int) std::floor (columnOf (advanced) - reach), INT_MAX);
        drawAll();
        plot.redrawColumns (INT_MIN, (int) std::ceil (columnOf (key.frames) + reach));
        drawAll();
        plot.allColumns();
    };
    strip (deviationCurves, layout.deviation, centsHistory, key.deviationRange, true);
    strip (timingCurves, layout.timing, timingHistory, key.timingRange, false);
}

void PitchView::paintStrip (juce::Graphics& g, juce::Rectangle<float> panel, const FunctionPlot& curves,
                            const juce::AffineTransform& toDevice, float range, const char* title, const char* unit)
{
    g.setColour (juce::Colour (0x40000000));
    g.fillRect (panel);
    if (panel.getWidth() > 0.0f)
    {
        const auto line = [&] (float y, juce::uint32 argb)
        {
            g.setColour (juce::Colour (argb));
            g.fillRect (juce::Rectangle<float> (panel.getX(), (float) (int) y, panel.getWidth(), 1.0f));
        };
        line (panel.getBottom(), 0x592a3656);
        line (panel.getCentreY(), 0xe62a3656);
        line (panel.getY(), 0x592a3656);
    }

    g.setFont (Theme::mono (10.0f, false));
    g.setColour (Theme::texteFaible);
    const auto whole = juce::String ((int) range);
    const auto right = juce::Justification::centredRight;
    g.drawText ("+" + whole, juce::Rectangle<float> (panel.getX() - 36.0f, panel.getY() - 1.0f, 30.0f, 11.0f), right, true);
    g.drawText ("-" + whole, juce::Rectangle<float> (panel.getX() - 36.0f, panel.getBottom() - 10.0f, 30.0f, 11.0f), right, true);
    g.drawText (unit, juce::Rectangle<float> (panel.getX() - 36.0f, panel.getCentreY() - 5.0f, 30.0f, 11.0f), right, true);

    curves.draw (g, toDevice);

    g.setFont (Theme::mono (10.0f, true));
    g.setColour (juce::Colour (0xd9b4bdd0));
    g.drawText (title, juce::Rectangle<float> (panel.getX() + 6.0f, panel.getY() + 2.0f,
                                               std::max (0.0f, panel.getWidth() - 12.0f),
                                               std::max (0.0f, panel.getHeight() - 4.0f)),
                juce::Justification::topLeft, true);
}

void PitchView::paintLegend (juce::Graphics& g, const Layout& layout)
{
    const auto texts = legendTexts (voices, mic1.index (0, virelune::mic::modelCount - 1),
                                    mic2.index (0, virelune::mic::modelCount - 1));

    float size = 10.0f;
    float total = 54.0f;
    for (const auto& text : texts)
        total += Theme::textWidth (Theme::mono (size, true), text) + 36.0f;
    if (total > layout.right - 140.0f)
        size = 9.0f;
    const auto font = Theme::mono (size, true);

    float x = 54.0f;
    for (int i = 0; i < texts.size(); ++i)
    {
        g.setColour (i == 0 ? Theme::texte : voiceColour (i - 1));
        g.fillRoundedRectangle (x, 15.0f, 14.0f, 3.0f, 1.5f);
        g.setFont (font);
        g.setColour (juce::Colour (0xe6b4bdd0));
        g.drawText (texts[i], juce::Rectangle<float> (x + 18.0f, 10.0f, 200.0f, 13.0f), juce::Justification::centredLeft, true);
        x += Theme::textWidth (font, texts[i]) + 36.0f;
    }
}
