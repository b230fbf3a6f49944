/*
 * Sets up the screen, lays out its three panels and runs its tick. A tick takes the new frames,
 * then advance() compares the setup the picture was built with against the one now shown, and
 * either scrolls the curves or gives up the whole area for repainting. Layout, scale steps and
 * legend texts are static functions of their arguments, so they can be used without a view.
 */
#include "screens/PitchView.h"

#include "engine/mic/Models.h"
#include "processor/ParameterIds.h"
#include "screens/PitchScreen.h"
#include "screens/ScreenSurface.h"
#include "ui/OpaqueInside.h"
#include "ui/Theme.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace pitchscreen;
namespace ids = virelune::ids;

PitchView::PitchView (VireluneProcessor& p)
    : processor (p),
      pitchDepth (p.apvts, ids::pitch),
      timingDepth (p.apvts, ids::timing),
      mic1 (p.apvts, ids::mic1),
      mic2 (p.apvts, ids::mic2)
{
    // Frames from before the screen existed are never shown.
    taken.monitorCount = processor.doubler.monitorCount.acquire();
    medianScratch.reserve (ringSize);
    opaqueinside::mark (*this, ScreenSurface::opaqueInset);
    keptPicture.addLayer (pitchCurves);
    keptPicture.addLayer (deviationCurves);
    keptPicture.addLayer (timingCurves);
    shown = shownNow();
    // Started last, so that the first tick finds the layers added and `shown` filled.
    startTimerHz (30);
}

PitchView::~PitchView()
{
    // Stopped here because a tick uses members that are destroyed before the Timer base is.
    stopTimer();
}

juce::Colour PitchView::voiceColour (int index)
{
    static const std::array<juce::Colour, 4> colours { juce::Colour (0xfff0b548), juce::Colour (0xffc9702f),
                                                       juce::Colour (0xffe8553d), juce::Colour (0xffb4bdd0) };
    return colours[(size_t) (index & 3)];
}

// The pitch panel takes 56% of the height and the two strips share the rest equally, less the
// gaps. At h = 200, 184 is available: the pitch panel gets 103.04, and after two gaps of 6 each
// strip gets 34.48. Every size is held at zero or above for a tiny window.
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
    // The negated test also turns away a NaN rate, and the early return keeps the division from a
    // zero hop.
    if (hop <= 0 || ! (sampleRate > 0.0))
        return 0;
    // Four seconds of frames: 48000 Hz with a hop of 256 gives 750, if the ring holds more than
    // that. The cap is applied before the cast, so a huge quotient can't overflow the int.
    return (int) std::min ((double) (ringSize - 1), 4.0 * sampleRate / (double) hop);
}

float PitchView::midiOf (float hz) noexcept
{
    // 440 Hz gives 69 and each octave adds 12, so 880 Hz gives 81. The frequency must be above
    // zero for a finite result.
    return 12.0f * std::log2 (hz / 440.0f) + 69.0f;
}

float PitchView::stripRange (float rawValue) noexcept
{
    // The 1.3 leaves headroom above the raw value: 20 becomes 26 and takes the 40 step, 30 becomes
    // 39 and takes 80, 50 becomes 65 and takes 150.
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
        // Model 0 adds no name, so that double's text stays "DOUBLE 1" or "DOUBLE 2".
        if (models[d] > 0)
            text += Theme::utf8 (" \xc2\xb7 ") + virelune::mic::modelAt (models[d]).name;
        texts.add (text);
    }
    return texts;
}

void PitchView::timerCallback()
{
    // Hidden, the screen keeps its history but draws nothing.
    takeFrames();
    if (keptPicture.keepIfShowing (showing (*this)))
        for (const auto& r : advance())
            repaint (r);
}

void PitchView::resized()
{
    // Copies the new size at once, so the next advance() sees that it differs from the built one.
    shown = shownNow();
}

PitchView::Shown PitchView::shownNow() const
{
    Shown s;
    s.width = getWidth();
    s.height = getHeight();
    const auto& engine = processor.doubler;
    s.frames = visibleFrames (engine.sampleRate.load(), engine.analysisHop.load());
    s.voices = taken.voices;
    s.mic1 = mic1.index (0, virelune::mic::modelCount - 1);
    s.mic2 = mic2.index (0, virelune::mic::modelCount - 1);
    s.deviationRange = stripRange (pitchDepth.load());
    s.timingRange = stripRange (timingDepth.load());
    return s;
}

bool PitchView::sameSetup (const Shown& a, const Shown& b) noexcept
{
    // Exact comparison of the ranges works because stripRange gives fixed steps: raw values of 10
    // and 20 both give 40 and count as the same setup. A default Shown has sizes of -1, which no
    // real component matches.
    return a.width == b.width && a.height == b.height && a.frames == b.frames && a.voices == b.voices
        && a.mic1 == b.mic1 && a.mic2 == b.mic2 && a.deviationRange == b.deviationRange && a.timingRange == b.timingRange;
}

juce::RectangleList<int> PitchView::advance()
{
    // A changed setup can't be scrolled, so the whole component is returned for repainting.
    if (! keptPicture.keepPlaceUnless (! sameSetup (built, shown)))
        return juce::RectangleList<int> (getLocalBounds());
    return scrollCurves();
}
