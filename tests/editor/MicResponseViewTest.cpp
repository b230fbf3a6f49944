// The microphone response view: its caption, when it recomputes and what it draws.
#include "editor/MicResponseView.h"
#include "engine/mic/MicChain.h"
#include "plugin_support/ParameterAccess.h"
#include "plugin_support/Pictures.h"
#include "processor/ParameterIds.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
namespace ids = virelune::ids;
using testplugin::near;
using testplugin::setValue;

// The size the window's MIC LOCKER panel gives it.
constexpr int width = 190;
constexpr int height = 66;

// Unscoped, so a value converts straight to the float that setValue takes and to the model number
// that responseDb takes.
enum Model { off = 0, tube47 = 1, fet87 = 2 };

TEST (MicResponseView, CaptionNamesTheModelShownAndTheDistance)
{
    // One row of settings with the caption and curve visibility they must give. doubles is a
    // count, while the voices parameter is written as that count less one: 2 doubles are stored as
    // 1.
    struct Case
    {
        int mic1, mic2, doubles;
        float distance;
        const char* caption;
        bool show1, show2;
    };
    // With both models on, the caption names only the first although both curves show. A whole
    // distance prints without decimals, and OFF drops the distance altogether.
    const Case cases[] = {
        { tube47, off, 2, 15.0f, "RESPONSE \xc2\xb7 47 @ 15 CM", true, false },
        { off, fet87, 2, 12.5f, "RESPONSE \xc2\xb7 87 @ 12.5 CM", false, true },
        { off, fet87, 1, 12.5f, "RESPONSE \xc2\xb7 OFF", false, false }, // double 2 is not rendered
        { tube47, fet87, 2, 30.0f, "RESPONSE \xc2\xb7 47 @ 30 CM", true, true },
        { off, off, 2, 15.0f, "RESPONSE \xc2\xb7 OFF", false, false },
    };

    VireluneProcessor processor;
    MicResponseView view (processor);
    // One view goes through all the rows, so each must replace what the row before left behind.
    // The last row has to end in OFF, because the checks after the loop read its caption.
    for (const auto& c : cases)
    {
        const auto expected = Theme::utf8 (c.caption);
        SCOPED_TRACE (expected);
        setValue (processor, ids::mic1, (float) c.mic1);
        setValue (processor, ids::mic2, (float) c.mic2);
        setValue (processor, ids::voices, (float) (c.doubles - 1));
        setValue (processor, ids::micdistance, c.distance);
        // Called by hand, so the new values are taken at once without waiting for a running timer.
        view.timerCallback();
        EXPECT_EQ (view.label, expected);
        EXPECT_EQ (view.show1, c.show1);
        EXPECT_EQ (view.show2, c.show2);
    }
    // One character between the two words, not the two bytes of its encoding.
    EXPECT_EQ (view.label.indexOfChar (0xb7), 9);
    // RESPONSE and its space fill indices 0 to 8, the dot is 9, a space is 10 and OFF takes 11 to
    // 13.
    EXPECT_EQ (view.label.length(), 14);
}

TEST (MicResponseView, RecomputesOnlyWhenAnInputChanged)
{
    VireluneProcessor processor;
    setValue (processor, ids::mic1, tube47);
    MicResponseView view (processor);
    // The constructor has already read the parameters; the steps below are measured from this 15.
    ASSERT_FLOAT_EQ (view.lastDistance, 15.0f);

    // The distance's raw value as a host's automation may leave it, between steps.
    auto* distance = processor.apvts.getRawParameterValue (ids::micdistance);
    // 0.00005 is too small a change to count, yet about 50 float steps at 15, far beyond the 4
    // that EXPECT_FLOAT_EQ forgives. Had the view taken it, the check would fail.
    distance->store (15.00005f);
    view.timerCallback();
    EXPECT_FLOAT_EQ (view.lastDistance, 15.0f);

    distance->store (15.001f);
    view.timerCallback();
    EXPECT_FLOAT_EQ (view.lastDistance, 15.001f);
}

TEST (MicResponseView, CurvesAreTheModelsResponses)
{
    VireluneProcessor processor;
    setValue (processor, ids::mic1, tube47);
    setValue (processor, ids::mic2, fet87);
    setValue (processor, ids::micdistance, 5.0f);
    // Before the host prepares the engine its rate can be 0: the curves are made at 48 kHz.
    processor.doubler.sampleRate.store (0.0);
    // Built after the parameters and the rate are set: no timer call follows, so the curves
    // compared below are the constructor's.
    MicResponseView view (processor);

    EXPECT_DOUBLE_EQ (MicResponseView::frequencyAt (0), 20.0);
    EXPECT_NEAR (MicResponseView::frequencyAt (MicResponseView::pointCount - 1), 20000.0, 1e-9);
    for (int j = 0; j < MicResponseView::pointCount; j += 7)
    {
        const double f = MicResponseView::frequencyAt (j);
        EXPECT_FLOAT_EQ (view.curve1[j], (float) virelune::mic::MicChain::responseDb (tube47, 48000.0, f, 5.0));
        EXPECT_FLOAT_EQ (view.curve2[j], (float) virelune::mic::MicChain::responseDb (fet87, 48000.0, f, 5.0));
    }

    view.setSize (width, height);
    const auto picture = testplugin::paintPicture (view, "mic-response", 4.0f);
    // Spans x 4 to 186 and y 21 to 61, below the caption's strip, which ends at 13.
    const juce::Rectangle<float> plot (4.0f, 21.0f, (float) width - 8.0f, (float) height - 26.0f);
    EXPECT_GT (picture.count (plot, [] (juce::Colour p) { return near (p, Theme::laiton, 40); }), 20);
    EXPECT_GT (picture.count (plot, [] (juce::Colour p) { return near (p, Theme::cuivre, 40); }), 20);
    EXPECT_GT (picture.count ({ 0.0f, 0.0f, (float) width, 13.0f },
                              [] (juce::Colour p) { return near (p, Theme::texteSecondaire, 40); }), 20);
}

TEST (MicResponseView, ValuesThatAreNotNumbersReadAsTheDefaults)
{
    VireluneProcessor processor;
    // Settings away from the expected results come first, so OFF and 15 cannot simply be left over
    // from them.
    setValue (processor, ids::mic1, fet87);
    setValue (processor, ids::micdistance, 40.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto* id : { ids::mic1, ids::mic2, ids::voices, ids::micdistance })
        processor.apvts.getRawParameterValue (id)->store (nan);

    MicResponseView view (processor);
    EXPECT_EQ (view.lastMic1, 0);
    EXPECT_EQ (view.lastMic2, 0);
    EXPECT_EQ (view.lastVoices, 2);
    EXPECT_FLOAT_EQ (view.lastDistance, 15.0f);
    EXPECT_EQ (view.label, Theme::utf8 ("RESPONSE \xc2\xb7 OFF"));
}

} // namespace
