/*
 * Polls four parameters on a timer and turns them into up to two response curves and a caption.
 * timerCallback does the computing and stores the results in members; paint only draws what is
 * stored, so a repaint for any other reason costs no response calculation.
 */
#include "editor/MicResponseView.h"

#include "engine/mic/MicChain.h"
#include "processor/ParameterIds.h"
#include "ui/Theme.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace
{
namespace ids = virelune::ids;
namespace mic = virelune::mic;

// The last word of a model's name: "47" of "TUBE 47".
juce::String shortName (int model)
{
    // A name without a space comes back whole.
    return juce::String (mic::modelAt (model).name).fromLastOccurrenceOf (" ", false, false);
}

// Up to six significant digits, no trailing zeros: 15, 12.5.
juce::String generalNumber (float value)
{
    std::ostringstream out;
    // The classic locale keeps the decimal point a point, whatever the global locale is.
    out.imbue (std::locale::classic());
    out << value;
    return out.str();
}
} // namespace

MicResponseView::MicResponseView (VireluneProcessor& p)
    : processorRef (p),
      mic1 (p.apvts, ids::mic1),
      mic2 (p.apvts, ids::mic2),
      voices (p.apvts, ids::voices),
      distance (p.apvts, ids::micdistance)
{
    setTooltip ("Response of the microphone model of each double (brass: double 1, copper: double 2) at the "
                "chosen distance, 20 Hz to 20 kHz, plus or minus 12 dB. It shows the tone and the proximity "
                "effect, not Mic Drive or Source Mic");
    startTimerHz (8);
    // The last values start at -1, outside the ranges asked for, so this first call does not
    // return early.
    timerCallback(); // curves and caption ready before the first paint
}

MicResponseView::~MicResponseView()
{
    stopTimer();
}

double MicResponseView::frequencyAt (int j) noexcept
{
    // Point 0 gives 20 Hz and point 71 gives 20 * 1000 = 20000 Hz; dividing by pointCount instead
    // would stop short of the top.
    return 20.0 * std::pow (1000.0, (double) j / (double) (pointCount - 1));
}

juce::String MicResponseView::caption (int model1, int model2, bool shown1, bool shown2, float distanceCm)
{
    // With both curves shown only double 1's model is named; double 2's appears when the first is
    // hidden.
    const auto name = shown1 ? shortName (model1) : shown2 ? shortName (model2) : juce::String();
    return Theme::utf8 ("RESPONSE \xc2\xb7 ")
         + (name.isEmpty() ? juce::String ("OFF") : name + " @ " + generalNumber (distanceCm) + " CM");
}

void MicResponseView::timerCallback()
{
    const int m1 = mic1.index (0, mic::modelCount - 1);
    const int m2 = mic2.index (0, mic::modelCount - 1);
    // The parameter counts from 0, so index 1 means two doubles.
    const int v = voices.index (0, 1) + 1;
    const float d = distance.load();

    if (m1 == lastMic1 && m2 == lastMic2 && v == lastVoices && std::abs (d - lastDistance) < 0.0001f)
        return;

    lastMic1 = m1;
    lastMic2 = m2;
    lastVoices = v;
    // Stored only when the curves are recomputed, so changes too small to pass the test above add
    // up until they do.
    lastDistance = d;

    // Before the host prepares the engine its rate may not be set yet.
    const double engineRate = processorRef.doubler.sampleRate.load();
    const double rate = engineRate >= 8000.0 ? engineRate : 48000.0;

    show1 = m1 > 0;
    // Model 0 has no curve, and double 2 needs a second voice. A hidden curve keeps its old
    // points, so read it only while its flag is set.
    show2 = m2 > 0 && v > 1;
    for (int j = 0; j < pointCount; ++j)
    {
        if (show1)
            curve1[j] = (float) mic::MicChain::responseDb (m1, rate, frequencyAt (j), d);
        if (show2)
            curve2[j] = (float) mic::MicChain::responseDb (m2, rate, frequencyAt (j), d);
    }

    label = caption (m1, m2, show1, show2, d);
    repaint();
}

void MicResponseView::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setFont (Theme::mono (10.0f, false));
    g.setColour (Theme::texteSecondaire);
    g.drawText (label, juce::Rectangle<float> (0.0f, 0.0f, w, 13.0f), juce::Justification::centredLeft, true);

    const juce::Rectangle<float> box (0.0f, 16.0f, w, std::max (h - 16.0f, 0.0f));
    g.setColour (Theme::fondControle);
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (Theme::contour);
    g.drawRoundedRectangle (box.reduced (0.5f), 3.0f, 1.0f);

    // At 190 x 66 the plot is 182 x 40, starting at (4, 21). The limits at zero cover a component
    // not yet given a size.
    const float pw = std::max (w - 8.0f, 0.0f);
    const float ph = std::max (box.getHeight() - 10.0f, 0.0f);
    // The inverse of frequencyAt, so the points lie evenly across; 1 kHz falls at about 107 in a
    // plot 182 wide.
    const auto xAt = [pw] (double f) { return 4.0f + pw * (float) (std::log (f / 20.0) / std::log (1000.0)); };
    // 0 dB lies at 41 in a plot 40 high, +6 dB at 31; beyond 12 dB either way the curve runs flat
    // along the edge.
    const auto yAt = [ph] (float db) { return 21.0f + ph / 2.0f - juce::jlimit (-1.0f, 1.0f, db / 12.0f) * ph / 2.0f; };

    if (ph > 0.0f)
    {
        g.setColour (juce::Colour (0xff18243f));
        for (const double f : { 100.0, 1000.0, 10000.0 })
            g.fillRect (juce::Rectangle<float> ((float) (int) xAt (f), 21.0f, 1.0f, ph));
    }
    if (pw > 0.0f)
    {
        g.setColour (juce::Colour (0xff2a3a60));
        g.fillRect (juce::Rectangle<float> (4.0f, (float) (int) (21.0f + ph / 2.0f), pw, 1.0f));
    }

    const auto stroke = [&] (const float* curve, juce::Colour colour)
    {
        juce::Path path;
        for (int j = 0; j < pointCount; ++j)
        {
            const juce::Point<float> point (xAt (frequencyAt (j)), yAt (curve[j]));
            if (j == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (1.6f));
    };
    // Double 2 goes first, so double 1 stays on top where the curves coincide.
    if (show2)
        stroke (curve2, Theme::cuivre);
    if (show1)
        stroke (curve1, Theme::laiton);
}
