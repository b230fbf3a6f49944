#include "screens/PitchView.h"

#include "editor/OpaqueInside.h"
#include "editor/Theme.h"
#include "engine/mic/Models.h"
#include "processor/ParameterIds.h"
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

// The semitone line of a pitch class: C strongest, the white keys fainter, the black
// keys faintest.
juce::Colour semitoneColour (int pitchClassOfLine) noexcept
{
    return juce::Colour (pitchClassOfLine == 0 ? 0xe62a3656 : whiteKeys[pitchClassOfLine] == '1' ? 0x592a3656 : 0x262a3656);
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
    frame.addLayer (pitchCurves);
    frame.addLayer (deviationCurves);
    frame.addLayer (timingCurves);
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

functionplot::Curve PitchView::pitchPoints (const float* ring, int next, int frames, const Layout& layout, float median,
                                             const char* wanted)
{
    functionplot::Curve curve;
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

functionplot::Curve PitchView::stripPoints (const float* ring, const float* gateHz, int next, int frames,
                                            const Layout& layout, juce::Rectangle<float> panel, float range, const char* wanted)
{
    functionplot::Curve curve;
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
    return functionplot::pathOf (pitchPoints (ring, next, frames, layout, median));
}

juce::Path PitchView::stripCurve (const float* ring, const float* gateHz, int next, int frames,
                                  const Layout& layout, juce::Rectangle<float> panel, float range)
{
    return functionplot::pathOf (stripPoints (ring, gateHz, next, frames, layout, panel, range));
}

void PitchView::timerCallback()
{
    takeFrames();
    // Hidden, the screen keeps its history but draws nothing, and is drawn whole when
    // shown again.
    if (! showing (*this))
    {
        frame.unplace();
        return;
    }
    for (const auto& area : advance())
        repaint (area);
}

void PitchView::takeFrames()
{
    auto& engine = processor.doubler;

    const auto count = (std::uint32_t) engine.monitorCount.acquire();
    auto start = (std::uint32_t) lastMonitorCount;
    if (count - start > (std::uint32_t) ringSize)
        start = count - (std::uint32_t) (ringSize / 2); // starved or run away: the newest half only

    for (auto index = start; index != count; ++index)
    {
        const auto& monitored = engine.monitor[index & (std::uint32_t) ringMask];
        leadHistory[writeIndex] = monitored.leadHz.load();
        for (int d = 0; d < 2; ++d)
        {
            doubleHzHistory[d][writeIndex] = monitored.doubleHz[d].load();
            centsHistory[d][writeIndex] = monitored.pitchCents[d].load();
            timingHistory[d][writeIndex] = monitored.timingMs[d].load();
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
    return s;
}

bool PitchView::sameSetup (const Shown& a, const Shown& b) noexcept
{
    return a.width == b.width && a.height == b.height && a.frames == b.frames && a.voices == b.voices
        && a.mic1 == b.mic1 && a.mic2 == b.mic2 && a.deviationRange == b.deviationRange && a.timingRange == b.timingRange;
}

juce::RectangleList<int> PitchView::advance()
{
    if (! frame.isPlaced() || ! sameSetup (built, shownNow()))
    {
        frame.unplace();
        return juce::RectangleList<int> (getLocalBounds());
    }
    return advanceCurves();
}

// ---- the curves ----

// The curves of one panel into its image, in the columns it draws into: the doubles'
// pitch under the lead (double 2 under double 1) and the lead over its glow; in each strip
// chart each double over its glow. The frames lie `carry` less a half right of their place.
void PitchView::strokeCurves (FunctionPlot& plot, int panel)
{
    const auto layout = layoutFor ((float) getWidth(), (float) getHeight());
    const auto t = frame.getTransform().followedBy (juce::AffineTransform::translation (carry - 0.5f, 0.0f));
    const float scale = frame.getScale();
    const int frames = built.frames;
    const char* only = (int) wanted.size() == frames + 1 ? wanted.data() : nullptr;
    using Joints = FunctionPlot::Joints;
    if (panel == 0)
    {
        for (int d = voices - 1; d >= 0; --d)
            plot.stroke (toDevice (pitchPoints (doubleHzHistory[d], writeIndex, frames, layout, medianDrawn, only), t),
                         doubleWidth * scale, Joints::round, voiceColour (d).withAlpha ((juce::uint8) 0xd9));
        const auto lead = toDevice (pitchPoints (leadHistory, writeIndex, frames, layout, medianDrawn, only), t);
        plot.stroke (lead, leadGlowWidth * scale, Joints::round, Theme::texte.withAlpha ((juce::uint8) 0x2e),
                     functionplot::glowSamplesPerPixel);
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
                     functionplot::glowSamplesPerPixel);
        plot.stroke (curve, stripWidth * scale, Joints::mitered, voiceColour (d));
    }
}

void PitchView::drawCurvesWhole (bool keepPlace)
{
    const auto layout = layoutFor ((float) getWidth(), (float) getHeight());
    const auto& t = frame.getTransform();
    const auto areaOf = [&t] (juce::Rectangle<float> panel, float margin)
    {
        return panel.expanded (margin).transformedBy (t).getSmallestIntegerContainer();
    };
    if (! keepPlace)
    {
        carry = 0.5f;
        medianDrawn = medianMidi;
    }
    drawnWriteIndex = writeIndex;
    drawnMonitorCount = lastMonitorCount;
    wanted.clear();
    pitchCurves.setArea (areaOf (layout.pitch, pitchInkMargin));
    deviationCurves.setArea (areaOf (layout.deviation, stripInkMargin));
    timingCurves.setArea (areaOf (layout.timing, stripInkMargin));
    strokeCurves (pitchCurves, 0);
    strokeCurves (deviationCurves, 1);
    strokeCurves (timingCurves, 2);
}

// Between ticks the curves only move: left by the frames that came, and up or down as
// the axis follows the median. Their images move by whole device pixels (the fraction of
// a frame's step carried to the next tick, the axis drawn at a median that moves by whole
// rows), and what is drawn again is what that uncovers: the newest frames, the oldest,
// and the stretches of the pitch curves that crossed the panel's edge.
juce::RectangleList<int> PitchView::advanceCurves()
{
    const auto layout = layoutFor ((float) getWidth(), (float) getHeight());
    const float scale = frame.getScale();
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
        carry += (float) advanced * step;
        const int moved = (int) std::floor (carry);
        carry -= (float) moved;
        if (shift != 0)
            medianDrawn += (float) shift / rowsPerSemitone;
        const auto t = frame.getTransform().followedBy (juce::AffineTransform::translation (carry - 0.5f, 0.0f));

        const auto columnOf = [&] (const FunctionPlot& plot, int n)
        {
            return juce::Point<float> (frameX (layout, n, frames), 0.0f).transformedBy (t).x - (float) plot.getArea().getX();
        };
        const auto moveAndOpen = [&] (FunctionPlot& plot, int down, float margin)
        {
            plot.scroll (moved, down);
            const float reach = margin * scale + 2.0f;
            plot.redrawColumns ((int) std::floor (columnOf (plot, advanced) - reach), INT_MAX);
            plot.redrawColumns (INT_MIN, (int) std::ceil (columnOf (plot, frames) + reach));
        };
        // Only the frames near the columns drawn again are needed: those whose strokes
        // reach into them, and a stretch beyond, so that no end of a curve cut short
        // there shows.
        wanted.assign ((size_t) frames + 1, 0);
        const int margin = (int) std::ceil (2.0f * (stripInkMargin * scale + 2.0f) / std::max (0.01f, step)) + 2;
        const auto want = [&] (int from, int to)
        {
            for (int n = std::max (0, from); n <= std::min (frames, to); ++n)
                wanted[(size_t) n] = 1;
        };
        want (0, advanced + margin);
        want (frames - margin, frames);
        moveAndOpen (pitchCurves, shift, pitchInkMargin);
        moveAndOpen (deviationCurves, 0, stripInkMargin);
        moveAndOpen (timingCurves, 0, stripInkMargin);

        if (shift != 0)
        {
            // A frame that came onto the panel or left it changes the stretches beside it.
            const float reach = pitchInkMargin * scale + 2.0f;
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
                pitchCurves.redrawColumns ((int) std::floor (columnOf (pitchCurves, n + 1) - reach),
                                           (int) std::ceil (columnOf (pitchCurves, n - 1) + reach));
            }
        }

        strokeCurves (pitchCurves, 0);
        strokeCurves (deviationCurves, 1);
        strokeCurves (timingCurves, 2);
        for (auto* plot : { &pitchCurves, &deviationCurves, &timingCurves })
            plot->allColumns();
        wanted.clear();
        drawnWriteIndex = writeIndex;
        drawnMonitorCount = lastMonitorCount;
        if (shift != 0)
            repaints = placeAxis (medianBefore);
    }

    repaints.add (frame.takeLayerChanges());
    return repaints;
}

// The boxes of the note labels (C, E and G) at a median.
juce::Rectangle<float> PitchView::labelsArea (float median) const
{
    const auto layout = layoutFor ((float) getWidth(), (float) getHeight());
    juce::Rectangle<float> area;
    const float low = median - semitonesShown / 2.0f;
    for (int m = (int) std::ceil (low); m <= (int) (low + semitonesShown); ++m)
        if (const int c = pitchClass (m); c == 0 || c == 4 || c == 7)
        {
            const juce::Rectangle<float> box (10.0f, pitchY ((float) m, median, layout.pitch) - 6.0f, 30.0f, 12.0f);
            area = area.isEmpty() ? box : area.getUnion (box);
        }
    return area;
}

// The horizontal lines of the pitch axis at the median drawn, each a 1-unit row of the
// screen as the framework fills it (its edge rows shaded by the part they cover); and
// when the median drawn moved from `medianBefore`, the note labels beside them.
juce::RectangleList<int> PitchView::placeAxis (float medianBefore)
{
    const auto layout = layoutFor ((float) getWidth(), (float) getHeight());
    const auto& t = frame.getTransform();
    std::vector<juce::PixelARGB> rows ((size_t) std::max (0, frame.getPicture().getHeight()), juce::PixelARGB (0, 0, 0, 0));
    const float low = medianDrawn - semitonesShown / 2.0f;
    for (int m = (int) std::ceil (low); m <= (int) (low + semitonesShown) && layout.plotWidth > 0.0f; ++m)
    {
        const int c = pitchClass (m);
        const float y = (float) (int) pitchY ((float) m, medianDrawn, layout.pitch);
        const auto colour = semitoneColour (c);
        const float top = juce::Point<float> (0.0f, y).transformedBy (t).y;
        const float bottom = juce::Point<float> (0.0f, y + 1.0f).transformedBy (t).y;
        for (int row = std::max (0, (int) std::floor (top)); row < std::min ((int) rows.size(), (int) std::ceil (bottom)); ++row)
        {
            const float covered = std::min ((float) row + 1.0f, bottom) - std::max ((float) row, top);
            if (covered > 0.0f)
                rows[(size_t) row].blend (colour.withMultipliedAlpha (std::min (1.0f, covered)).getPixelARGB());
        }
    }
    const int first = juce::roundToInt (juce::Point<float> (plotLeft, 0.0f).transformedBy (t).x);
    const int last = juce::roundToInt (juce::Point<float> (layout.right, 0.0f).transformedBy (t).x) - 1;
    auto repaints = frame.setLines (first, last, rows);

    if (medianBefore != medianDrawn)
    {
        const auto labels = labelsArea (medianBefore).getUnion (labelsArea (medianDrawn)).expanded (1.0f);
        frame.renderUnder ([this] (juce::Graphics& g) { paintUnder (g, false); }, frame.toDevice (labels));
        repaints.add (labels.getSmallestIntegerContainer());
    }
    return repaints;
}

// ---- paint ----

void PitchView::build (const Shown& setup)
{
    built = setup;
    drawCurvesWhole (false);
    placeAxis (medianDrawn);
    frame.renderUnder ([this] (juce::Graphics& g) { paintUnder (g, false); });
    frame.renderOver ([this] (juce::Graphics& g) { paintOver (g); });
    frame.takeLayerChanges();
    frame.invalidateAll();
}

void PitchView::redrawWholeInPlace()
{
    if (! frame.isPlaced())
        return;
    drawCurvesWhole (true);
    placeAxis (medianDrawn);
    frame.renderUnder ([this] (juce::Graphics& g) { paintUnder (g, false); });
    frame.takeLayerChanges();
    frame.invalidateAll();
}

void PitchView::paint (juce::Graphics& g)
{
    const auto setup = shownNow();
    frame.paintScreen (g, *this, ! sameSetup (built, setup), [this, &setup] { build (setup); },
                       [this] (juce::Graphics& live) { paintLive (live); },
                       [this] (juce::Graphics& live)
                       {
                           paintUnder (live, true);
                           paintOver (live);
                       });
}

// Where the screen cannot keep a picture: every layer drawn by the framework, the curves
// as paths.
void PitchView::paintLive (juce::Graphics& g)
{
    frame.unplace();
    built = shownNow();
    medianDrawn = medianMidi;
    paintUnder (g, true);
    const auto layout = layoutFor ((float) getWidth(), (float) getHeight());
    const int frames = built.frames;
    const auto stroke = [&g] (const juce::Path& path, float width, juce::Colour colour, bool round)
    {
        g.setColour (colour);
        g.strokePath (path, round ? juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
                                  : juce::PathStrokeType (width));
    };
    for (int d = voices - 1; d >= 0; --d)
        stroke (pitchCurve (doubleHzHistory[d], writeIndex, frames, layout, medianDrawn), doubleWidth,
                voiceColour (d).withAlpha ((juce::uint8) 0xd9), true);
    const auto lead = pitchCurve (leadHistory, writeIndex, frames, layout, medianDrawn);
    stroke (lead, leadGlowWidth, Theme::texte.withAlpha ((juce::uint8) 0x2e), true);
    stroke (lead, leadWidth, Theme::texte, true);
    for (int d = 0; d < voices; ++d)
    {
        for (const auto& curve : { stripCurve (centsHistory[d], doubleHzHistory[d], writeIndex, frames, layout, layout.deviation, built.deviationRange),
                                   stripCurve (timingHistory[d], nullptr, writeIndex, frames, layout, layout.timing, built.timingRange) })
        {
            stroke (curve, stripGlowWidth, voiceColour (d).withAlpha ((juce::uint8) 0x40), false);
            stroke (curve, stripWidth, voiceColour (d), false);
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

    // Semitone grid, C E G labelled.
    g.setFont (Theme::mono (10.0f, false));
    const float low = medianDrawn - semitonesShown / 2.0f;
    for (int m = (int) std::ceil (low); m <= (int) (low + semitonesShown); ++m)
    {
        const int c = pitchClass (m);
        const float y = pitchY ((float) m, medianDrawn, layout.pitch);
        if (gridToo && W > 0.0f)
        {
            g.setColour (semitoneColour (c));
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
