// The plates' generator, the background's speckle and one brushed plate.
#include "editor/PlatePainting.h"
#include "plugin_support/Pictures.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

namespace
{
using testplugin::hexOf;
using testplugin::near;
} // namespace

TEST (PlatePainting, GeneratorAndSpeckleAreTheSameOnEveryMachine)
{
    plates::Random random (42);
    EXPECT_EQ (random.next(), 42ull * 0x5DEECE66Dull + 11u);

    plates::Random speckle (plates::speckleSeed);
    const auto first = plates::nextSpeck (speckle, 1600.0f, 604.0f);
    EXPECT_EQ (first.colour.getRed(), 0);
    EXPECT_NEAR (first.colour.getFloatAlpha(), 0.041f, 0.002f);
    EXPECT_EQ (first.colour.getAlpha(), 10) << "0.041 of 255, rounded";
    EXPECT_NEAR (first.position.x, 1473.2f, 0.05f);
    EXPECT_NEAR (first.position.y, 320.5f, 0.05f);

    // The draws stay below 1, and the specks within the area, light and dark.
    int white = 0;
    for (int i = 1; i < plates::speckCount; ++i)
    {
        const auto speck = plates::nextSpeck (speckle, 1600.0f, 604.0f);
        ASSERT_TRUE (juce::Rectangle<float> (0.0f, 0.0f, 1600.0f, 604.0f).contains (speck.position));
        ASSERT_GE (speck.colour.getAlpha(), 5);
        ASSERT_LE (speck.colour.getAlpha(), 13);
        white += speck.colour.getRed() == 255 ? 1 : 0;
    }
    EXPECT_GT (white, 2000);
    EXPECT_LT (white, 3000);
    EXPECT_LT (plates::Random::unit (~0ull), 1.0f);

    const struct { float fraction; int alpha; } alphas[] = { { -0.5f, 0 }, { 0.0f, 0 }, { 0.5f, 128 }, { 1.0f, 255 }, { 3.0f, 255 } };
    for (const auto& a : alphas)
        EXPECT_EQ (plates::withAlphaFraction (juce::Colours::white, a.fraction).getAlpha(), a.alpha) << a.fraction;

    EXPECT_EQ (plates::plateSeed (0), 11);
    EXPECT_EQ (plates::plateSeed (3), 29);
    EXPECT_EQ (plates::plateSeed (9), 65);
}

TEST (PlatePainting, APlateIsBrushedMetalWithScrewsAndItsOwnSeed)
{
    const juce::Rectangle<float> area (20.0f, 20.0f, 316.0f, 210.0f);
    const auto plate = [&area] (const juce::String& name, int seed, bool screws)
    {
        return testplugin::paintDrawing (name, 356, 250, 2.0f,
                                         [&] (juce::Graphics& g) { plates::brushedPlate (g, area, seed, screws); });
    };
    const auto a = plate ("plate-seed-17", 17, true);
    const auto again = plate ("plate-seed-17-again", 17, true);
    const auto other = plate ("plate-seed-23", 23, false);

    int same = 0, differ = 0;
    for (int y = 0; y < a.image.getHeight(); ++y)
        for (int x = 0; x < a.image.getWidth(); ++x)
        {
            same += a.image.getPixelAt (x, y) == again.image.getPixelAt (x, y) ? 1 : 0;
            differ += a.image.getPixelAt (x, y) != other.image.getPixelAt (x, y) ? 1 : 0;
        }
    EXPECT_EQ (same, a.image.getWidth() * a.image.getHeight());
    EXPECT_GT (differ, 1000);

    // The face: navy metal half-way down its gradient, lit a little by the sheen and the streaks.
    const auto face = a.at (area.getCentreX(), area.getCentreY());
    EXPECT_TRUE (near (face, juce::Colour (0xff2e3956).interpolatedWith (juce::Colour (0xff1c2640), 0.5f), 18)) << hexOf (face);
    // The outline: brass at 0x59 along the top edge, clear of the screws.
    const auto outline = a.at (area.getCentreX(), area.getY() + 0.5f);
    EXPECT_GT ((int) outline.getRed() - (int) outline.getBlue(), 25) << hexOf (outline);
    // The screws sit 11 units in from each corner; the plate without them shows metal there.
    const auto screwArea = [&area] { return juce::Rectangle<float> (area.getX() + 7.0f, area.getY() + 7.0f, 8.0f, 8.0f); };
    const auto bright = [] (juce::Colour c) { return c.getBrightness() > 0.45f; };
    EXPECT_GT (a.count (screwArea(), bright), 10);
    EXPECT_EQ (other.count (screwArea(), bright), 0);
}
