/*
 * Builds the fonts and holds the colours the interface draws with. Each typeface is made from
 * embedded font data and cached in its own accessor; font() adds height and kerning, and the
 * shorter builders call it with a fixed kerning. The framework's version is tested only in font()
 * and textWidth(), so callers are the same for either API.
 */
#include "ui/Theme.h"

#include "BinaryData.h"

namespace Theme
{

namespace
{
juce::Typeface::Ptr typefaceOf (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}
} // namespace

// Function-local statics: made on first use from whichever thread paints first (their
// initialisation is thread-safe), never released before the process ends.
juce::Typeface::Ptr antonTf()
{
    static const juce::Typeface::Ptr typeface = typefaceOf (BinaryData::AntonRegular_ttf, BinaryData::AntonRegular_ttfSize);
    return typeface;
}

juce::Typeface::Ptr cinzelTf()
{
    static const juce::Typeface::Ptr typeface = typefaceOf (BinaryData::CinzelDecorativeBold_ttf, BinaryData::CinzelDecorativeBold_ttfSize);
    return typeface;
}

juce::Typeface::Ptr monoTf()
{
    static const juce::Typeface::Ptr typeface = typefaceOf (BinaryData::IBMPlexMonoRegular_ttf, BinaryData::IBMPlexMonoRegular_ttfSize);
    return typeface;
}

juce::Typeface::Ptr monoBoldTf()
{
    static const juce::Typeface::Ptr typeface = typefaceOf (BinaryData::IBMPlexMonoSemiBold_ttf, BinaryData::IBMPlexMonoSemiBold_ttfSize);
    return typeface;
}

// The framework's font options arrived with version 8; before it a font is set up
// field by field. Both give a font of that typeface, with a pixel height and kerning.
juce::Font font (juce::Typeface::Ptr typeface, float height, float kerning)
{
   #if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (typeface).withHeight (height).withKerningFactor (kerning));
   #else
    juce::Font result (typeface);
    result.setHeight (height);
    result.setExtraKerningFactor (kerning);
    return result;
   #endif
}

float textWidth (const juce::Font& font, const juce::String& text)
{
   #if JUCE_MAJOR_VERSION >= 8
    return juce::GlyphArrangement::getStringWidth (font, text);
   #else
    return font.getStringWidthFloat (text);
   #endif
}

// Letters are spaced by 6 % of the height: 1.2 pixels at a height of 20.
juce::Font anton (float height)
{
    return font (antonTf(), height, 0.06f);
}

// Both weights share the wider spacing of 12 %, so switching weight keeps it.
juce::Font mono (float height, bool semibold)
{
    return font (semibold ? monoBoldTf() : monoTf(), height, 0.12f);
}

// A middle dot is the two bytes C2 B7, which decode here to one character.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Values are 0xAARRGGBB. The header's extern declarations give these constants external linkage; a
// const at namespace scope would otherwise be private to this file.
const juce::Colour laiton { 0xfff0b548 };
const juce::Colour laitonClair { 0xfff6d48a };
const juce::Colour texteSurLaiton { 0xff1a130a };
const juce::Colour cuivre { 0xffc9702f };
const juce::Colour corail { 0xffe8553d };
const juce::Colour texte { 0xfff4efe4 };
const juce::Colour libelle { 0xffcfc8b8 };
const juce::Colour texteSecondaire { 0xffa3acc4 };
const juce::Colour texteFaible { 0xff9aa4bd };
const juce::Colour texteEcran { 0xffd3cdbd };
const juce::Colour fond { 0xff14213d };
const juce::Colour fondControle { 0xff0b1326 };
const juce::Colour contour { 0xff2f3e63 };
const juce::Colour contourClair { 0xff3a4870 };
const juce::Colour piste { 0xff22304f };
const juce::Colour ecran { 0xff050914 };
const juce::Colour ecranHaut { 0xff0a1124 };
const juce::Colour grille { 0xff2a3656 };
// Both shadows are translucent black, so what lies beneath shows through: alpha 0x99 is 153/255,
// or 60 %, and 0xb2 is 178/255, about 70 %.
const juce::Colour ombre { 0x99000000 };
const juce::Colour ombrePortee { 0xb2000000 };

} // namespace Theme

// Calls font() directly because mono() fixes the kerning at 0.12; here 0.2 of 10 pixels adds 2
// pixels between characters.
juce::Font titleFont()
{
    return Theme::font (Theme::monoBoldTf(), 10.0f, 0.2f);
}
