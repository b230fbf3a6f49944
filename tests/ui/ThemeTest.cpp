// The embedded fonts, their lookup by name, the typefaces made from them and the
// font builder.
#include "plugin_support/Pictures.h"
#include "ui/Theme.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using testplugin::near;

TEST (Theme, ResourceLookupMatchesOnlyTheExactResourceName)
{
    // Starting at -1 tells a size written by the lookup from one left untouched.
    int size = -1;
    EXPECT_EQ (BinaryData::getNamedResource ("AntonRegular_ttf", size), BinaryData::AntonRegular_ttf);
    EXPECT_EQ (size, BinaryData::AntonRegular_ttfSize);

    // The wrapper gives the list one element type; a bare nullptr beside string literals would
    // stop the loop's list type from being deduced.
    struct Miss { const char* name; };
    for (const auto miss : { Miss { "Anton-Regular.ttf" }, Miss { "antonregular_ttf" }, Miss { "ANTONREGULAR_TTF" },
                             Miss { "" }, Miss { nullptr } })
    {
        // Reset for each name, so the 0 expected below must have been written by this failed
        // lookup and not by the one before.
        size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (miss.name, size), nullptr) << (miss.name ? miss.name : "null");
        EXPECT_EQ (size, 0) << (miss.name ? miss.name : "null");
    }
}

TEST (Theme, ResourceTableListsTheFontsWithTheirFileNames)
{
    // The order counts: row i is compared with entry i of both tables. The first column is the
    // lookup key, the second the file name.
    const char* const expected[][2] = {
        { "AntonRegular_ttf", "Anton-Regular.ttf" },
        { "IBMPlexMonoRegular_ttf", "IBMPlexMono-Regular.ttf" },
        { "IBMPlexMonoSemiBold_ttf", "IBMPlexMono-SemiBold.ttf" },
        { "CinzelDecorativeBold_ttf", "CinzelDecorative-Bold.ttf" },
        { "PT_SerifWebRegular_ttf", "PT_Serif-Web-Regular.ttf" },
    };
    // A fatal check, because the loop below indexes both tables up to 4 and must not run past a
    // shorter one.
    ASSERT_EQ (BinaryData::namedResourceListSize, 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_STREQ (BinaryData::namedResourceList[i], expected[i][0]);
        EXPECT_STREQ (BinaryData::originalFilenames[i], expected[i][1]);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (expected[i][0]), expected[i][1]);

        // Every resource is found by its name, and is a TrueType file.
        int size = 0;
        const auto* data = BinaryData::getNamedResource (expected[i][0], size);
        ASSERT_NE (data, nullptr) << expected[i][0];
        // The fixed header of a TrueType file takes 12 bytes, so a font must be longer; this also
        // keeps the 4-byte comparison below within the data.
        ASSERT_GT (size, 12);
        // The signature contains zero bytes, so it is compared by length; a string comparison
        // would stop at the first byte.
        EXPECT_EQ (std::memcmp (data, "\0\1\0\0", 4), 0) << expected[i][0];
    }
    // The key is the resource name. Neither the original file name nor a name in another case
    // finds an entry.
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("PT_Serif-Web-Regular.ttf"), nullptr);
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("pt_serifwebregular_ttf"), nullptr);
}

// A font that fails to load gives a system fallback; the names read back tell.
TEST (Theme, TypefacesAreTheEmbeddedFonts)
{
    struct Case { juce::Typeface::Ptr typeface; const char* family; const char* style; };
    for (const auto& c : { Case { Theme::antonTf(), "Anton", "Regular" },
                           Case { Theme::monoTf(), "IBM Plex Mono", "Regular" },
                           Case { Theme::monoBoldTf(), "IBM Plex Mono", "SemiBold" },
                           Case { Theme::cinzelTf(), "Cinzel Decorative", "Bold" } })
    {
        // Fatal, since the next lines dereference the pointer.
        ASSERT_NE (c.typeface, nullptr) << c.family;
        EXPECT_EQ (c.typeface->getName(), c.family);
        EXPECT_EQ (c.typeface->getStyle(), c.style) << c.family;
    }

    // Made once: a second editor draws with the same objects.
    EXPECT_EQ (Theme::antonTf().get(), Theme::antonTf().get());
    EXPECT_EQ (Theme::monoTf().get(), Theme::monoTf().get());
}

TEST (Theme, FontsCarryTheirTypefaceHeightAndKerning)
{
    const auto a = Theme::mono (12.0f, true);
    const auto b = Theme::mono (12.0f, true);
    // Typefaces are compared by address: two fonts built separately must share one typeface
    // object, not two equal copies.
    EXPECT_EQ (a.getTypefacePtr().get(), b.getTypefacePtr().get());
    EXPECT_EQ (a.getTypefacePtr().get(), Theme::monoBoldTf().get());

    struct Case { juce::Font font; juce::Typeface* typeface; float height; float kerning; };
    // Both mono weights carry the same kerning, 0.12, and anton carries 0.06. Theme::font takes
    // its kerning from the caller, and titleFont fixes height, weight and kerning itself.
    for (const auto& c : { Case { Theme::mono (12.0f, false), Theme::monoTf().get(), 12.0f, 0.12f },
                           Case { Theme::mono (9.0f, true), Theme::monoBoldTf().get(), 9.0f, 0.12f },
                           Case { Theme::anton (22.0f), Theme::antonTf().get(), 22.0f, 0.06f },
                           Case { Theme::font (Theme::cinzelTf(), 27.0f, 0.1f), Theme::cinzelTf().get(), 27.0f, 0.1f },
                           Case { titleFont(), Theme::monoBoldTf().get(), 10.0f, 0.2f } })
    {
        EXPECT_EQ (c.font.getTypefacePtr().get(), c.typeface) << c.typeface->getName() << " " << c.height;
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height);
        EXPECT_FLOAT_EQ (c.font.getExtraKerningFactor(), c.kerning);
        EXPECT_FLOAT_EQ (c.font.getHorizontalScale(), 1.0f);
    }

    // Kerning widens each character by its factor times the height.
    const juce::String text ("MONO CHECK");
    // The same text without kerning is the baseline, so the glyph widths cancel out in the
    // subtraction. Ten characters at height 12 with factor 0.12 must add 14.4; the space counts as
    // a character too.
    const auto plain = Theme::textWidth (Theme::font (Theme::monoTf(), 12.0f, 0.0f), text);
    EXPECT_NEAR (Theme::textWidth (Theme::mono (12.0f, false), text) - plain, 0.12f * 12.0f * (float) text.length(), 0.01f);
}

// The middle dot of several captions: read as UTF-8 it is one character, which the
// mono font draws.
TEST (Theme, NonAsciiTextsAreReadAsUtf8AndDrawn)
{
    // The two bytes C2 B7 encode the single character U+00B7. Reading them byte by byte would give
    // a length of 2.
    const auto dot = Theme::utf8 ("\xc2\xb7");
    ASSERT_EQ (dot.length(), 1);
    EXPECT_EQ (dot[0], (juce::juce_wchar) 0xb7);
    const auto subtitle = Theme::utf8 ("ARTIFICIAL SECOND TAKE  \xc2\xb7  V2.0");
    EXPECT_EQ (subtitle.length(), 31);
    // The words before the dot take 22 characters and two spaces follow, which puts the dot at
    // index 24. With two more spaces and the four characters of V2.0 the length is 31, though the
    // text has 32 bytes.
    EXPECT_EQ (subtitle.indexOfChar (0xb7), 24);

    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    // Follows the drawing path: the character is mapped to a glyph number, and that glyph's
    // outline must contain something to fill.
    Theme::monoTf()->getGlyphPositions (dot, glyphs, offsets);
    ASSERT_EQ (glyphs.size(), 1);
    juce::Path outline;
    Theme::monoTf()->getOutlineForGlyph (glyphs[0], outline);
    EXPECT_FALSE (outline.isEmpty());
}

// A sheet of the fonts and the palette for people to look at; the probes check that
// each sample is drawn and each swatch has its colour, the palette's own values.
class FontSheet : public juce::Component
{
public:
    // colour comes from the theme, while argb is written out by hand, so a changed palette value
    // makes the test fail until the number here is changed too.
    struct Swatch { const char* name; juce::Colour colour; juce::uint32 argb; };

    // The size must hold everything placed below: rows and swatches end at x 708 at the latest,
    // and the last swatch labels end at y 310.
    FontSheet() { setSize (720, 330); }

    // Built once on first use. Painting and checking both walk this list, so index i means the
    // same swatch in both.
    static const std::vector<Swatch>& swatches()
    {
        static const std::vector<Swatch> list {
            { "laiton", Theme::laiton, 0xfff0b548 },
            { "laitonClair", Theme::laitonClair, 0xfff6d48a },
            { "texteSurLaiton", Theme::texteSurLaiton, 0xff1a130a },
            { "cuivre", Theme::cuivre, 0xffc9702f },
            { "corail", Theme::corail, 0xffe8553d },
            { "texte", Theme::texte, 0xfff4efe4 },
            { "libelle", Theme::libelle, 0xffcfc8b8 },
            { "texteSecondaire", Theme::texteSecondaire, 0xffa3acc4 },
            { "texteFaible", Theme::texteFaible, 0xff9aa4bd },
            { "texteEcran", Theme::texteEcran, 0xffd3cdbd },
            { "fond", Theme::fond, 0xff14213d },
            { "fondControle", Theme::fondControle, 0xff0b1326 },
            { "contour", Theme::contour, 0xff2f3e63 },
            { "contourClair", Theme::contourClair, 0xff3a4870 },
            { "piste", Theme::piste, 0xff22304f },
            { "ecran", Theme::ecran, 0xff050914 },
            { "ecranHaut", Theme::ecranHaut, 0xff0a1124 },
            { "grille", Theme::grille, 0xff2a3656 },
            { "ombre", Theme::ombre, 0x99000000 },
            { "ombrePortee", Theme::ombrePortee, 0xb2000000 },
        };
        return list;
    }

    // Shared by paint and the test, so the probes follow the layout. The fifth row ends at y 174,
    // above the swatches, which start at 190.
    static juce::Rectangle<int> sampleRow (int i) { return { 12, 8 + 34 * i, 696, 30 }; }
    // Ten swatches to a row. Index 13 falls in column 3 of the second row, at x 222 and y 256.
    static juce::Rectangle<int> swatchArea (int i) { return { 12 + 70 * (i % 10), 190 + 66 * (i / 10), 64, 40 }; }

    void paint (juce::Graphics& g) override
    {
        // fonts[i] and texts[i] belong together and are drawn in sampleRow (i). Another sample
        // needs an entry in both arrays and a higher bound in this loop and in the test's.
        const juce::Font fonts[] = { Theme::font (Theme::cinzelTf(), 27.0f, 0.1f), Theme::anton (22.0f),
                                     Theme::mono (14.0f, false), Theme::mono (14.0f, true), titleFont() };
        const juce::String texts[] = { "VIRELUNE", "KORVANE STUDIO  KVS",
                                       Theme::utf8 ("ARTIFICIAL SECOND TAKE  \xc2\xb7  V2.0  0123456789"),
                                       "MONO CHECK  BYPASS  LEARN  TIMING 12.5 ms", "DOUBLE CHARACTER" };
        for (int i = 0; i < 5; ++i)
        {
            g.setFont (fonts[i]);
            g.setColour (i == 0 ? Theme::laiton : Theme::texte);
            g.drawText (texts[i], sampleRow (i), juce::Justification::centredLeft, false);
        }
        for (int i = 0; i < (int) swatches().size(); ++i)
        {
            g.setColour (swatches()[(size_t) i].colour);
            g.fillRect (swatchArea (i));
            g.setColour (Theme::texteFaible);
            g.setFont (Theme::mono (8.0f, false));
            // The label sits 2 below the 40 high swatch and ends at 54, inside the row pitch of
            // 66, so it touches neither its own swatch nor the next row.
            g.drawText (swatches()[(size_t) i].name, swatchArea (i).translated (0, 42).withHeight (12),
                        juce::Justification::centredLeft, true);
        }
    }
};

TEST (Theme, FontSheetShowsEverySampleAndSwatch)
{
    FontSheet sheet;
    // The sheet paints no background of its own, so the grey passed here is what the text and the
    // translucent swatches lie on. The checks below use the same grey.
    const auto picture = testplugin::paintPicture (sheet, "theme-fonts-and-palette", 2.0f, juce::Colour (0xff202020));
    // Counts the pixels in the row that differ from the grey; a sample that was not drawn leaves
    // too few.
    for (int i = 0; i < 5; ++i)
        EXPECT_GT (picture.countNot (FontSheet::sampleRow (i).toFloat(), juce::Colour (0xff202020), 40), 40) << "row " << i;

    for (int i = 0; i < (int) FontSheet::swatches().size(); ++i)
    {
        const auto& s = FontSheet::swatches()[(size_t) i];
        // Checks the palette value itself; the pixel probe after it checks that this colour
        // reached the picture.
        EXPECT_EQ (s.colour.getARGB(), s.argb) << s.name;
        // The centre lies clear of the swatch's edges and of the label beneath it.
        const auto seen = picture.at (FontSheet::swatchArea (i).toFloat().getCentre());
        // The expected colour is the swatch blended over the grey, which matters for the two
        // shadows. With alpha 0x99, or 0.6, black over a grey of 32 gives about 13 per channel.
        // The tolerance of 1 allows for rounding.
        EXPECT_TRUE (near (seen, testplugin::over (s.colour, juce::Colour (0xff202020)), 1))
            << s.name << " " << testplugin::hexOf (seen);
    }
}

} // namespace
