// The picture a screen keeps: written a 32-bit pixel at a time like an ARGB image, copied
// by the framework's renderer as the opaque colours written, whole or a part of it.
#include "screens/OpaqueImage.h"

#include <gtest/gtest.h>

namespace
{
constexpr int width = 37, height = 23;

// The colour of a pixel: always opaque.
juce::Colour colourAt (int x, int y)
{
    return juce::Colour ((juce::uint8) (7 * x), (juce::uint8) (11 * y), (juce::uint8) (x * y));
}

juce::Image filledPicture()
{
    auto picture = makeOpaqueImage (width, height);
    const juce::Image::BitmapData data (picture, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // What the fourth byte holds does not matter: here anything.
            auto pixel = colourAt (x, y).getPixelARGB();
            pixel.setAlpha ((juce::uint8) (x * 13 + y));
            *reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y)) = pixel;
        }
    return picture;
}
} // namespace

TEST (OpaqueImage, ReadsAsThePixelsWrittenAndStartsBlack)
{
    const auto empty = makeOpaqueImage (width, height);
    EXPECT_EQ (empty.getPixelAt (width - 1, height - 1), juce::Colours::black);

    const auto picture = filledPicture();
    for (const auto& [x, y] : { std::pair { 0, 0 }, { width - 1, 0 }, { 5, 9 }, { width - 1, height - 1 } })
        EXPECT_EQ (picture.getPixelAt (x, y).getARGB(), colourAt (x, y).getARGB()) << x << ", " << y;

    // A copy keeps its pixels when the original changes.
    auto copy = picture.createCopy();
    juce::Image::BitmapData (picture, juce::Image::BitmapData::writeOnly).setPixelColour (5, 9, juce::Colours::white);
    EXPECT_EQ (copy.getPixelAt (5, 9).getARGB(), colourAt (5, 9).getARGB());
}

// Copied over a half-transparent ground, into an ARGB window image and an RGB one, at a
// whole-pixel offset, the whole picture and a part cut from it: exactly the colours
// written, opaque, and nothing outside the part.
TEST (OpaqueImage, CopiesAsItsOpaqueColours)
{
    const auto picture = filledPicture();
    const juce::Rectangle<int> part (4, 3, 20, 11);
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        for (const bool whole : { true, false })
        {
            SCOPED_TRACE (juce::String (format == juce::Image::ARGB ? "ARGB" : "RGB") + (whole ? " whole" : " part"));
            const juce::Colour ground (0x80336699);
            juce::Image window (format, width + 10, height + 10, true, juce::SoftwareImageType());
            {
                juce::Graphics g (window);
                g.fillAll (ground);
                const auto source = whole ? picture : picture.getClippedImage (part);
                const auto at = whole ? juce::Point<int> (6, 5) : part.getPosition() + juce::Point<int> (6, 5);
                g.drawImageAt (source, at.x, at.y);
            }
            const auto groundThere = window.getPixelAt (0, 0);
            const auto copied = whole ? picture.getBounds() : part;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const auto shown = window.getPixelAt (x + 6, y + 5);
                    if (copied.contains (x, y))
                        ASSERT_EQ (shown.getARGB(), colourAt (x, y).getARGB()) << x << ", " << y;
                    else
                        ASSERT_EQ (shown.getARGB(), groundThere.getARGB()) << x << ", " << y;
                }
        }
}
