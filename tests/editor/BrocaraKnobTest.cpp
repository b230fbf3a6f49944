// The rotary knobs as the look-and-feel draws them: pictures probed at the points
// that the knob's geometry fixes (ticks, band, cap, pointer, LEARN mark).
#include "editor/BrocaraLookAndFeel.h"
#include "plugin_support/Pictures.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
using testplugin::hexOf;
using testplugin::near;
using Look = BrocaraLookAndFeel;

constexpr float pi = juce::MathConstants<float>::pi;
constexpr float startAngle = 1.25f * pi;
constexpr float endAngle = 2.75f * pi;
constexpr float scale = 4.0f;


// A knob as the editor sets one up, without a value box: the whole component is the knob.
std::unique_ptr<juce::Slider> makeKnob (int size, double lo, double hi, double value)
{
    auto knob = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob->setRotaryParameters (startAngle, endAngle, true);
    knob->setRange (lo, hi, 0.0);
    knob->setValue (value, juce::dontSendNotification);
    knob->setColour (juce::Slider::rotarySliderFillColourId, Theme::laiton);
    knob->setSize (size, size);
    return knob;
}

Look::KnobGeometry geometryOf (const juce::Slider& knob)
{
    return Look::knobGeometry (0, 0, knob.getWidth(), knob.getHeight());
}

float angleAt (float proportion)
{
    return startAngle + proportion * (endAngle - startAngle);
}

// Which colour the band has at a proportion of the range: the cap's shadow darkens
// its inner half, so the probe sits near its outer edge.
juce::Colour bandAt (const testplugin::Picture& picture, const Look::KnobGeometry& k, float proportion)
{
    const auto seen = picture.at (Look::pointAt (k.centre, angleAt (proportion), k.radius - k.bandGap - 1.0f));
    return testplugin::nearest (seen, { Theme::laiton, Theme::corail, Theme::piste, Theme::fond });
}

TEST (BrocaraKnob, GeometryFollowsTheDiameter)
{
    struct Case { int width, height; float diameter; int ticks; float gap, band, cap; };
    for (const auto& c : { Case { 114, 134, 96.0f, 11, 9.0f, 8.0f, 31.0f },   // the large knobs
                           Case { 90, 110, 72.0f, 11, 9.0f, 6.0f, 21.0f },   // the middle knobs
                           Case { 76, 86, 58.0f, 6, 8.0f, 5.0f, 16.0f },      // the Tweaking knobs
                           Case { 78, 78, 60.0f, 11, 9.0f, 5.0f, 16.0f },
                           Case { 28, 40, 10.0f, 6, 3.0f, 4.0f, -2.0f } })
    {
        const auto k = Look::knobGeometry (0, 0, c.width, c.height);
        EXPECT_FLOAT_EQ (k.diameter, c.diameter) << c.width;
        EXPECT_EQ (k.ticks, c.ticks) << c.width;
        EXPECT_FLOAT_EQ (k.bandGap, c.gap) << c.width;
        EXPECT_FLOAT_EQ (k.bandWidth, c.band) << c.width;
        EXPECT_FLOAT_EQ (k.capRadius, c.cap) << c.width;
        EXPECT_EQ (k.centre, juce::Point<float> ((float) c.width / 2.0f, (float) c.height / 2.0f));
    }
    EXPECT_FALSE (Look::knobGeometry (0, 0, 27, 100).drawn());
    EXPECT_TRUE (Look::knobGeometry (0, 0, 28, 100).drawn());
}

TEST (BrocaraKnob, TooSmallAKnobDrawsNothing)
{
    auto tiny = makeKnob (27, 0.0, 100.0, 50.0);
    EXPECT_EQ (testplugin::paintPicture (*tiny, "knob-27px-draws-nothing", scale).countNot ({ 27.0f, 27.0f }, Theme::fond), 0);

    auto smallest = makeKnob (28, 0.0, 100.0, 50.0);
    EXPECT_GT (testplugin::paintPicture (*smallest, "knob-28px", scale).countNot ({ 28.0f, 28.0f }, Theme::fond), 0);
}

// From a diameter of 60 (bounds of 78) the knob has 11 ticks in a lighter grey, below it 6.
TEST (BrocaraKnob, TicksSwitchFromSixToElevenAtSeventyEightPixels)
{
    struct Case { int size; int ticks; juce::Colour colour; };
    for (const auto& c : { Case { 78, 11, juce::Colour (0xff9fa9c2) }, Case { 77, 6, juce::Colour (0xff8d97b0) } })
    {
        auto knob = makeKnob (c.size, 0.0, 100.0, 0.0);
        const auto k = geometryOf (*knob);
        ASSERT_EQ (k.ticks, c.ticks);
        const auto picture = testplugin::paintPicture (*knob, "knob-" + juce::String (c.size) + "px-ticks", scale);

        const auto tickRadius = k.radius - 3.25f;
        for (int i = 0; i < c.ticks; ++i)
        {
            const auto seen = picture.at (Look::pointAt (k.centre, angleAt ((float) i / (float) (c.ticks - 1)), tickRadius));
            EXPECT_TRUE (near (seen, c.colour, 8)) << c.size << " tick " << i << " " << hexOf (seen);
        }
        // Between two ticks of the eleven, and there only with six.
        for (int i = 0; i < 10; ++i)
        {
            const auto seen = picture.at (Look::pointAt (k.centre, angleAt (((float) i + 0.5f) / 10.0f), tickRadius));
            EXPECT_TRUE (near (seen, Theme::fond, 2)) << c.size << " gap " << i << " " << hexOf (seen);
        }
        if (c.ticks == 6)
        {
            for (const auto p : { 0.1f, 0.3f, 0.5f, 0.7f, 0.9f })
                EXPECT_TRUE (near (picture.at (Look::pointAt (k.centre, angleAt (p), tickRadius)), Theme::fond, 2)) << p;
        }
    }
}

// The value arc runs from the start, or from the middle of a range that spans zero.
TEST (BrocaraKnob, ValueArcStartsAtTheZeroOfItsRange)
{
    struct Case { const char* name; double lo, hi, value; float filledAt; float emptyAt; };
    for (const auto& c : { Case { "at-start", 0.0, 100.0, 0.0, -1.0f, 0.05f },
                           Case { "unipolar-60", 0.0, 100.0, 60.0, 0.3f, 0.7f },
                           Case { "bipolar-at-zero", -100.0, 100.0, 0.0, -1.0f, 0.45f },
                           Case { "bipolar-minus-50", -100.0, 100.0, -50.0, 0.375f, 0.625f },
                           Case { "bipolar-plus-50", -100.0, 100.0, 50.0, 0.625f, 0.375f } })
    {
        auto knob = makeKnob (96, c.lo, c.hi, c.value);
        const auto k = geometryOf (*knob);
        const auto picture = testplugin::paintPicture (*knob, juce::String ("knob-arc-") + c.name, scale);

        if (c.filledAt >= 0.0f)
        {
            EXPECT_EQ (bandAt (picture, k, c.filledAt), Theme::laiton) << c.name;
        }
        EXPECT_EQ (bandAt (picture, k, c.emptyAt), Theme::piste) << c.name;
        if (c.filledAt < 0.0f)
        {
            for (float p = 0.02f; p < 1.0f; p += 0.08f)
                EXPECT_EQ (bandAt (picture, k, p), Theme::piste) << c.name << " at " << p;
        }
    }
}

// Past its limit the whole arc turns coral, not only the part beyond the limit.
TEST (BrocaraKnob, ArcTurnsCoralOnlyPastItsLimit)
{
    struct Case { double value; bool hasLimit; juce::Colour colour; };
    for (const auto& c : { Case { 20.0, true, Theme::laiton }, Case { 20.01, true, Theme::corail }, Case { 80.0, true, Theme::corail },
                           Case { 80.0, false, Theme::laiton } })
    {
        auto knob = makeKnob (96, 0.0, 100.0, c.value);
        if (c.hasLimit)
            knob->getProperties().set (Look::limitProperty, 20.0);
        const auto k = geometryOf (*knob);
        const auto name = "knob-limit-" + juce::String (c.value) + (c.hasLimit ? "-over-20" : "-no-limit");
        const auto picture = testplugin::paintPicture (*knob, name.replaceCharacter ('.', '_'), scale);

        const auto valueProportion = (float) c.value / 100.0f;
        for (const auto p : { 0.02f, valueProportion / 2.0f, valueProportion - 0.015f })
            EXPECT_EQ (bandAt (picture, k, p), c.colour) << c.value << " at " << p;
        EXPECT_EQ (bandAt (picture, k, valueProportion + 0.03f), Theme::piste) << c.value;
    }
}

// The LEARN mark follows the slider's own mapping, so a skewed range puts it where the
// knob would point at that value.
TEST (BrocaraKnob, LearnMarkSitsAtTheAngleOfItsValue)
{
    auto knob = makeKnob (96, 20.0, 20000.0, 20.0);
    knob->setSkewFactorFromMidPoint (1000.0);
    knob->getProperties().set (Look::learnValueProperty, 1000.0);
    const auto k = geometryOf (*knob);
    const auto picture = testplugin::paintPicture (*knob, "knob-learn-mark-skewed", scale);

    const auto markRadius = k.radius + 5.5f;
    const auto seen = picture.at (Look::pointAt (k.centre, angleAt (0.5f), markRadius));
    EXPECT_TRUE (near (seen, Theme::laiton)) << hexOf (seen);

    // Not where a linear range would have it, and nowhere else around the knob.
    const auto linear = (float) ((1000.0 - 20.0) / (20000.0 - 20.0));
    EXPECT_TRUE (near (picture.at (Look::pointAt (k.centre, angleAt (linear), markRadius)), Theme::fond, 2));
    int marked = 0;
    for (float p = 0.0f; p <= 1.0f; p += 0.01f)
        marked += near (picture.at (Look::pointAt (k.centre, angleAt (p), markRadius)), Theme::laiton, 30) ? 1 : 0;
    EXPECT_GE (marked, 1);
    EXPECT_LE (marked, 3);

    knob->getProperties().remove (Look::learnValueProperty);
    const auto without = testplugin::paintPicture (*knob, "knob-no-learn-mark", scale);
    EXPECT_TRUE (near (without.at (Look::pointAt (k.centre, angleAt (0.5f), markRadius)), Theme::fond, 2));
}

// Only the exact text "brass" gives the brass cap and its dark pointer.
TEST (BrocaraKnob, CapStyleComesFromTheExactStyleText)
{
    struct Case { juce::var style; bool brass; const char* picture; };
    for (const auto& c : { Case { "brass", true, "brass" }, Case { "Brass", false, "capital-Brass" },
                           Case { "brass ", false, "brass-trailing-blank" }, Case { "steel", false, "steel" },
                           Case { juce::var(), false, "none" } })
    {
        auto knob = makeKnob (96, 0.0, 100.0, 50.0);
        if (! c.style.isVoid())
            knob->getProperties().set (Look::knobStyleProperty, c.style);
        const auto k = geometryOf (*knob);
        const auto label = juce::String (c.picture);
        const auto picture = testplugin::paintPicture (*knob, "knob-style-" + label, scale);

        // The gradient's light point, and the middle of the pointer (straight up at 50 %).
        const juce::Point<float> light { k.centre.x - 0.32f * k.capRadius, k.centre.y - 0.44f * k.capRadius };
        const auto capColour = juce::Colour (c.brass ? 0xfff8e3ab : 0xff46557e);
        EXPECT_TRUE (near (picture.at (light), capColour, 8)) << label << " " << hexOf (picture.at (light));

        const auto pointerMiddle = k.capRadius - 3.0f - (float) juce::roundToInt (0.2f * k.diameter) / 2.0f;
        const auto pointerColour = juce::Colour (c.brass ? 0xff241c0e : 0xfff4efe4);
        const auto seen = picture.at (Look::pointAt (k.centre, 0.0f, pointerMiddle));
        EXPECT_TRUE (near (seen, pointerColour, 8)) << label << " " << hexOf (seen);
    }
}

// A disabled knob, or one inside a disabled parent, is drawn at half opacity.
TEST (BrocaraKnob, DisabledKnobIsHalfTransparent)
{
    juce::Component parent;
    parent.setSize (96, 96);
    auto knob = makeKnob (96, 0.0, 100.0, 50.0);
    parent.addAndMakeVisible (*knob);
    const auto k = geometryOf (*knob);
    const juce::Point<float> probes[] = { Look::pointAt (k.centre, angleAt (0.25f), k.bandRadius()),   // brass arc
                                          Look::pointAt (k.centre, angleAt (0.75f), k.bandRadius()),   // track
                                          { k.centre.x - 0.32f * k.capRadius, k.centre.y - 0.44f * k.capRadius } };

    const auto enabled = testplugin::paintPicture (parent, "knob-enabled", scale);
    knob->setEnabled (false);
    const auto disabled = testplugin::paintPicture (parent, "knob-disabled", scale);
    knob->setEnabled (true);
    parent.setEnabled (false);
    const auto insideDisabled = testplugin::paintPicture (parent, "knob-in-disabled-parent", scale);

    for (const auto p : probes)
    {
        const auto half = Theme::fond.interpolatedWith (enabled.at (p), 0.5f);
        EXPECT_TRUE (near (disabled.at (p), half, 3)) << hexOf (disabled.at (p)) << " vs " << hexOf (half);
        EXPECT_TRUE (near (insideDisabled.at (p), half, 3)) << hexOf (insideDisabled.at (p));
    }
}

} // namespace
