#pragma once

#include <juce_graphics/juce_graphics.h>

// Where the window's look comes from: the typefaces compiled into the binary, the
// single place fonts are built, and the colour palette. Used on the message thread
// only, and independent of the processor.
namespace Theme
{

// Typefaces made once, on first use, from the fonts compiled into the plug-in, and kept
// until the process ends so that a second editor reuses them.
juce::Typeface::Ptr antonTf();
juce::Typeface::Ptr cinzelTf();
juce::Typeface::Ptr monoTf();
juce::Typeface::Ptr monoBoldTf();

// The UI's only font builder: `height` in pixels, `kerning` as an extra fraction of the
// height between characters.
juce::Font font (juce::Typeface::Ptr typeface, float height, float kerning);
juce::Font anton (float height);
juce::Font mono (float height, bool semibold);

// Width of `text` in `font`, in pixels.
float textWidth (const juce::Font& font, const juce::String& text);

// Texts holding characters beyond ASCII (the middle dot of several captions) are
// written in the source as UTF-8 and must be read as such: a plain conversion from
// const char* takes each byte for a character of its own.
juce::String utf8 (const char* text);

// The palette. Drawn at another alpha, a colour keeps its RGB and takes the new alpha.
extern const juce::Colour laiton;           // brass, the accent of the whole UI
extern const juce::Colour laitonClair;      // light brass: top of a lit face, segment highlight
extern const juce::Colour texteSurLaiton;   // text on brass
extern const juce::Colour cuivre;           // copper: double 2
extern const juce::Colour corail;           // coral: warnings and running states
extern const juce::Colour texte;            // cream, main text
extern const juce::Colour libelle;          // warm grey: labels and captions
extern const juce::Colour texteSecondaire;  // grey-blue: secondary text
extern const juce::Colour texteFaible;      // faint text: ranges and axes
extern const juce::Colour texteEcran;       // body text inside the screens
extern const juce::Colour fond;             // navy: window and menu background
extern const juce::Colour fondControle;     // deep navy: controls and small displays
extern const juce::Colour contour;          // slate: control outlines
extern const juce::Colour contourClair;     // light slate: header bar and Tweaking bar
extern const juce::Colour piste;            // the track of a knob's arc
extern const juce::Colour ecran;            // background of the screens
extern const juce::Colour ecranHaut;        // top of the screens' background gradient
extern const juce::Colour grille;           // grids and frames inside the screens
extern const juce::Colour ombre;            // shadow under texts
extern const juce::Colour ombrePortee;      // drop shadow of paths and marks

} // namespace Theme

// The font of the panel titles.
juce::Font titleFont();
