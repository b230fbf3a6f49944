// The stereo meter: which goniometer points it takes, where it draws them, and the
// correlation bar with its readout.
#include "editor/StereoMeter.h"
#include "ui/Theme.h"
#include "plugin_support/PlayingVoice.h"
#include "plugin_support/Pictures.h"

#include <gtest/gtest.h>

namespace
{
using testplugin::near;

// The size the window gives it.
constexpr int width = 232;
constexpr int height = 236;

// Stores points into the engine's rings as the audio thread does, then its count.
void storePoints (virelune::Doubler& engine, std::uint32_t count, float (*left) (int slot), float (*right) (int slot))
{
    for (int slot = 0; slot < virelune::Doubler::goniometerSize; ++slot)
    {
        engine.goniometerLeft[slot].store (left (slot));
        engine.goniometerRight[slot].store (right (slot));
    }
    engine.goniometerCount.publish (count);
}

struct MeterRig
{
    MeterRig()
    {
        meter.setSize (width, height);
    }

    VireluneProcessor processor;
    StereoMeter meter { processor };
};

TEST (StereoMeter, CorrelationBarAndReadout)
{
    struct Case
    {
        float correlation, x, width;
        juce::Colour fill;
        const char* text;
    };
    const Case cases[] = {
        { 1.0f, 116.0f, 109.0f, Theme::laiton, "+1.00" },
        { -0.5f, 62.0f, 55.0f, Theme::corail, "-0.50" },
        { 0.25f, 116.0f, 28.0f, Theme::laiton, "+0.25" },
    };
    MeterRig rig;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto fill = StereoMeter::correlationFill ((float) width, (float) height, c.correlation);
        EXPECT_FLOAT_EQ (fill.getX(), c.x);
        EXPECT_FLOAT_EQ (fill.getWidth(), c.width);
        EXPECT_FLOAT_EQ (fill.getY(), (float) height - 19.0f);
        EXPECT_EQ (StereoMeter::correlationText (c.correlation), c.text);

        rig.processor.doubler.correlation.store (c.correlation);
        rig.meter.timerCallback();
        const auto picture = testplugin::paintPicture (rig.meter, juce::String ("stereo-meter-correlation") + c.text, 4.0f);
        const float barY = (float) height - 16.5f;
        EXPECT_TRUE (near (picture.at (c.x + 3.0f, barY), c.fill, 8)) << testplugin::hexOf (picture.at (c.x + 3.0f, barY));
        EXPECT_TRUE (near (picture.at (c.x + c.width - 3.0f, barY), c.fill, 8));
        // Beyond the filled part only the dark track.
        EXPECT_FALSE (near (picture.at (c.x - 3.0f, barY), c.fill, 60));
        EXPECT_FALSE (near (picture.at (c.x + c.width + 3.0f, barY), c.fill, 60));

        // The readout is drawn in cream above zero and in coral below.
        const auto readout = juce::Rectangle<float> (80.0f, (float) height - 13.0f, 72.0f, 11.0f);
        const auto textColour = c.correlation >= 0.0f ? Theme::texte : Theme::corail;
        EXPECT_GT (picture.count (readout, [&] (juce::Colour p) { return near (p, textColour, 30); }), 10);
    }
}

TEST (StereoMeter, TakesTheNewestPointsOldestFirst)
{
    MeterRig rig;
    EXPECT_EQ (rig.meter.pointCount, 0);
    EXPECT_FLOAT_EQ (rig.meter.correlation, 1.0f);

    // Nothing written yet: no points, and the engine's initial correlation.
    rig.meter.timerCallback();
    EXPECT_EQ (rig.meter.pointCount, 0);
    EXPECT_EQ (StereoMeter::correlationText (rig.meter.correlation), "+1.00");

    // Each point holds its slot number, so the copy tells which slots it took.
    auto& engine = rig.processor.doubler;
    storePoints (engine, 40, [] (int slot) { return (float) slot / 256.0f; }, [] (int slot) { return -(float) slot / 256.0f; });
    rig.meter.timerCallback();
    ASSERT_EQ (rig.meter.pointCount, 40);
    // Divided by the peak, slot 39's magnitude.
    EXPECT_FLOAT_EQ (rig.meter.leftPoints[0], 0.0f);
    EXPECT_FLOAT_EQ (rig.meter.leftPoints[39], 1.0f);
    EXPECT_FLOAT_EQ (rig.meter.rightPoints[39], -1.0f);

    // After the ring wrapped: the 96 newest, ring slots 136 to 231.
    engine.goniometerCount.publish (1000);
    rig.meter.timerCallback();
    ASSERT_EQ (rig.meter.pointCount, 96);
    EXPECT_FLOAT_EQ (rig.meter.leftPoints[0], 136.0f / 231.0f);
    EXPECT_FLOAT_EQ (rig.meter.leftPoints[95], 1.0f);
    EXPECT_FLOAT_EQ (rig.meter.rightPoints[50], -186.0f / 231.0f);

    // Quiet points are magnified by 20 at most.
    storePoints (engine, 2000, [] (int) { return 0.01f; }, [] (int) { return 0.0f; });
    rig.meter.timerCallback();
    EXPECT_FLOAT_EQ (rig.meter.leftPoints[10], 0.2f);
}

TEST (StereoMeter, PointsRunTowardsTheirChannel)
{
    // Mid runs up, side to the right; offsets stop at the circle's radius.
    const float r = 100.0f;
    const auto leftOnly = StereoMeter::pointOffset (1.0f, 0.0f, r);
    EXPECT_LT (leftOnly.x, -75.0f);
    EXPECT_GT (leftOnly.y, 75.0f);
    const auto rightOnly = StereoMeter::pointOffset (0.0f, 1.0f, r);
    EXPECT_GT (rightOnly.x, 75.0f);
    EXPECT_GT (rightOnly.y, 75.0f);
    const auto mono = StereoMeter::pointOffset (1.0f, 1.0f, r);
    EXPECT_FLOAT_EQ (mono.x, 0.0f);
    EXPECT_FLOAT_EQ (mono.y, r);
    const auto opposite = StereoMeter::pointOffset (1.0f, -1.0f, r);
    EXPECT_FLOAT_EQ (opposite.x, -r);
    EXPECT_FLOAT_EQ (opposite.y, 0.0f);

    // On screen: a left-only signal draws up and left of the centre, towards the "L".
    MeterRig rig;
    storePoints (rig.processor.doubler, 500, [] (int) { return 0.5f; }, [] (int) { return 0.0f; });
    rig.meter.timerCallback();
    const auto picture = testplugin::paintPicture (rig.meter, "stereo-meter-left-only", 4.0f);
    const float area = (float) height - 18.0f - 22.0f;
    const juce::Point<float> centre (9.0f + ((float) width - 18.0f) / 2.0f, 9.0f + area / 2.0f);
    const float radius = std::min ((float) width - 18.0f, area) / 2.0f;
    const auto point = StereoMeter::pointOffset (1.0f, 0.0f, radius);
    const auto isBrass = [] (juce::Colour p) { return near (p, Theme::laiton, 40); };
    EXPECT_GT (picture.count ({ centre.x + point.x - 1.0f, centre.y - point.y - 1.0f, 2.0f, 2.0f }, isBrass), 0);
    // The mirror image towards "R" stays empty.
    EXPECT_EQ (picture.count ({ centre.x - point.x - 1.0f, centre.y - point.y - 1.0f, 2.0f, 2.0f }, isBrass), 0);
    // And the "L" label is at the upper left of the circle.
    EXPECT_GT (picture.count ({ centre.x - radius - 4.0f, centre.y - radius - 4.0f, 14.0f, 11.0f },
                              [] (juce::Colour p) { return near (p, Theme::texteSecondaire, 40); }), 3);
}

TEST (StereoMeter, SilenceIsADotAtTheCentre)
{
    MeterRig rig;
    storePoints (rig.processor.doubler, 300, [] (int) { return 0.0f; }, [] (int) { return 0.0f; });
    rig.meter.timerCallback();
    ASSERT_EQ (rig.meter.pointCount, 96);
    for (int i = 0; i < rig.meter.pointCount; ++i)
        ASSERT_EQ (StereoMeter::pointOffset (rig.meter.leftPoints[i], rig.meter.rightPoints[i], 100.0f),
                   juce::Point<float> (0.0f, 0.0f));
}

TEST (StereoMeter, PictureWithAVoicePlaying)
{
    testplugin::ProcessorRig rig;
    testplugin::VoicePlayer (rig).play (testplugin::VoicePlayer::phraseSeconds);
    StereoMeter meter (*rig.processor);
    meter.setSize (width, height);
    meter.timerCallback();
    EXPECT_EQ (meter.pointCount, 96);
    testplugin::paintPicture (meter, "stereo-meter-voice", 2.0f);
}

// Between two timer calls the meter repaints only what changed: painting just that over
// the last picture gives the picture a whole paint gives (the points that left, the
// readout's digits down to their last row), at whole and fractional scales.
TEST (StereoMeter, RepaintsEveryPixelThatChanges)
{
    // As the window repaints: the device pixels of the areas asked for, rounded out, are
    // cleared and painted again; the rest keep the last picture.
    const auto paintAt = [] (StereoMeter& meter, float scale, const juce::Image* under, const juce::RectangleList<int>* units)
    {
        auto image = under != nullptr ? under->createCopy()
                                      : juce::Image (juce::Image::ARGB, (int) std::ceil ((float) width * scale),
                                                     (int) std::ceil ((float) height * scale), true, juce::SoftwareImageType());
        juce::RectangleList<int> device;
        if (units != nullptr)
            for (const auto& r : *units)
                device.add (r.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer());
        for (const auto& r : device)
            image.clear (r);
        juce::Graphics g (image);
        if (units != nullptr)
            g.reduceClipRegion (device);
        g.addTransform (juce::AffineTransform::scale (scale));
        meter.paintEntireComponent (g, false);
        return image;
    };

    struct State
    {
        const char* name;
        std::uint32_t count;
        float (*left) (int);
        float (*right) (int);
        float correlation;
    };
    // A wide left-only trace, then mono near the centre with the readout's sign and colour
    // changing, then no points at all.
    const State states[] = {
        { "left only", 300, [] (int slot) { return (float) (slot % 17) / 16.0f; }, [] (int) { return 0.0f; }, 1.0f },
        { "mono", 700, [] (int slot) { return 0.1f * (float) (slot % 5); }, [] (int slot) { return 0.1f * (float) (slot % 5); }, -0.5f },
        { "none", 0, [] (int) { return 0.0f; }, [] (int) { return 0.0f; }, 0.25f },
    };

    for (const float scale : { 1.0f, 1.15f, 2.0f })
    {
        SCOPED_TRACE (scale);
        MeterRig rig;
        rig.meter.timerCallback();
        auto shown = paintAt (rig.meter, scale, nullptr, nullptr);
        for (const auto& state : states)
        {
            SCOPED_TRACE (state.name);
            storePoints (rig.processor.doubler, state.count, state.left, state.right);
            rig.processor.doubler.correlation.store (state.correlation);
            rig.meter.timerCallback();
            const auto changes = rig.meter.lastChanges();
            EXPECT_TRUE (rig.meter.getLocalBounds().reduced (4).contains (changes.getBounds()))
                << "inside the box's opaque part";
            long area = 0;
            for (const auto& r : changes)
                area += (long) r.getWidth() * r.getHeight();
            EXPECT_LT (area, (long) width * height / 2) << "the frame around the points stays";

            const auto whole = paintAt (rig.meter, scale, nullptr, nullptr);
            const auto repainted = paintAt (rig.meter, scale, &shown, &changes);
            const juce::Image::BitmapData a (whole, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData b (repainted, juce::Image::BitmapData::readOnly);
            // The same but for the framework's shading of pixels along the clip's edges, a
            // level or two apart; a point or a digit's row left from before is far more.
            int differing = 0;
            juce::Rectangle<int> where;
            for (int y = 0; y < whole.getHeight(); ++y)
                for (int x = 0; x < whole.getWidth(); ++x)
                    if (! near (a.getPixelColour (x, y), b.getPixelColour (x, y), 3))
                        where = differing++ == 0 ? juce::Rectangle<int> (x, y, 1, 1) : where.getUnion ({ x, y, 1, 1 });
            EXPECT_EQ (differing, 0) << "device pixels " << where.toString();
            shown = whole;
        }
    }
}

} // namespace
