/*
 * Draws the text layer over the cached background at each paint: the header first, then one title
 * per panel, then the captions that suit the layout's size. The header sits at fixed design
 * coordinates, while titles and captions take their positions from the spec. Titles and captions
 * are measured with the same fonts they are drawn with, and the rules beside a title and the
 * triangle beside a caption are placed from those measurements. A font changed for drawing but not
 * for measuring would make them drift from the text.
 */
#include "editor/PanelPainting.h"

#include "ui/Theme.h"

#include <cmath>

namespace panels
{

juce::String shortVersion (const juce::String& version)
{
    const auto trimmed = version.trim();
    const auto fields = juce::StringArray::fromTokens (trimmed, ".", {});
    // "2.0.0" splits into "2", "0", "0" and gives "2.0"; "2" has a single field and comes back as
    // it is.
    return fields.size() >= 2 ? fields[0] + "." + fields[1] : trimmed;
}

juce::String subtitle (const juce::String& version)
{
    // The middle dot is spelled as its two UTF-8 bytes and needs the helper, because juce::String
    // takes a plain char literal as ASCII.
    return "ARTIFICIAL SECOND TAKE  " + Theme::utf8 ("\xc2\xb7") + "  V" + shortVersion (version);
}

namespace
{
const juce::Colour badgeFace (0xff0b1226);

// Used for drawing and by markerOrigin for measuring, so both agree on the text's width.
juce::Font captionFont (const editorlayout::Caption& caption)
{
    return caption.largeOnly ? Theme::mono (8.0f, false) : Theme::mono (10.0f, true);
}

// Text widths are rounded up to whole units, so the rules and markers sit on the same
// positions whatever the font's fractional advance.
float roundedWidth (const juce::Font& font, const juce::String& text)
{
    return std::ceil (Theme::textWidth (font, text));
}

void paintHeader (juce::Graphics& g)
{
    g.setColour (Theme::contourClair);
    // The half-unit position puts the 1-unit stroke exactly on 14 to 15. The outline is centred on
    // x = 800, as are the name (600 + 200) and the subtitle (560 + 240) below.
    g.drawRoundedRectangle (14.5f, 14.5f, 1571.0f, 57.0f, 7.0f, 1.0f);

    const juce::Rectangle<float> badge (28.0f, 28.0f, 30.0f, 30.0f);
    g.setColour (badgeFace);
    g.fillRoundedRectangle (badge, 5.0f);
    g.setColour (Theme::laiton);
    g.drawRoundedRectangle (28.75f, 28.75f, 28.5f, 28.5f, 5.0f, 1.5f);
    g.setFont (Theme::anton (14.0f));
    g.drawText ("KVS", badge, juce::Justification::centred, false);

    g.setFont (Theme::anton (22.0f));
    g.setColour (Theme::texte);
    g.drawText ("KORVANE STUDIO", juce::Rectangle<float> (66.0f, 22.0f, 220.0f, 40.0f), juce::Justification::centredLeft, false);

    g.setFont (Theme::font (Theme::cinzelTf(), 27.0f, 0.1f));
    // The shadow goes first and 2 units lower, so the gold copy leaves only its lower edge
    // showing.
    g.setColour (Theme::ombre);
    g.drawText ("VIRELUNE", juce::Rectangle<float> (600.0f, 16.0f, 400.0f, 38.0f), juce::Justification::centred, false);
    // The gradient is in absolute coordinates, not relative to the text: it runs from y = 20 to
    // 48, with the middle colour at 20 + 0.55 * 28 = 35.4. Moving the name means moving these too.
    juce::ColourGradient gold (juce::Colour (0xfff6e3b0), 0.0f, 20.0f, juce::Colour (0xff8f6a2e), 0.0f, 48.0f, false);
    gold.addColour (0.55, juce::Colour (0xffc9a15a));
    g.setGradientFill (gold);
    g.drawText ("VIRELUNE", juce::Rectangle<float> (600.0f, 14.0f, 400.0f, 38.0f), juce::Justification::centred, false);

    g.setFont (Theme::font (Theme::monoTf(), 10.0f, 0.2f));
    g.setColour (Theme::texteSecondaire);
    g.drawText (subtitle (JucePlugin_VersionString), juce::Rectangle<float> (560.0f, 52.0f, 480.0f, 14.0f),
                juce::Justification::centred, false);
}

// The 16-unit height starting 7 below the panel's top puts the middle at 15, the height at which
// paintTitle draws the rules.
juce::Rectangle<float> titleArea (const editorlayout::PanelSpec& panel)
{
    const auto a = panel.area.toFloat();
    return { a.getX() + 14.0f, a.getY() + 7.0f, a.getWidth() - 28.0f, 16.0f };
}

void paintTitle (juce::Graphics& g, const editorlayout::PanelSpec& panel)
{
    const auto area = titleArea (panel);
    g.setFont (titleFont());
    g.setColour (Theme::ombre);
    g.drawText (panel.title, area.translated (0.0f, -0.8f), juce::Justification::centred, false);
    g.setColour (Theme::laiton);
    g.drawText (panel.title, area, juce::Justification::centred, false);

    const auto a = panel.area.toFloat();
    const auto span = titleSpan (panel);
    const float y = a.getY() + 15.0f;
    g.setColour (Theme::laiton.withAlpha ((juce::uint8) 0x47));
    // Each rule is drawn only if there is room for it; with a long title its ends would swap and
    // the line would run back over the text. For a panel from x = 100 to 400 and a title 80 wide,
    // the span is 210 to 290 and the rules run 114 to 202 and 298 to 386.
    if (span.getStart() - 8.0f > a.getX() + 14.0f)
        g.drawLine (a.getX() + 14.0f, y, span.getStart() - 8.0f, y, 1.0f);
    if (span.getEnd() + 8.0f < a.getRight() - 14.0f)
        g.drawLine (span.getEnd() + 8.0f, y, a.getRight() - 14.0f, y, 1.0f);
}

// A coral warning triangle with a dark exclamation mark.
void paintMarker (juce::Graphics& g, juce::Point<float> m)
{
    juce::Path triangle;
    triangle.addTriangle (m.x + 4.5f, m.y, m.x, m.y + 9.0f, m.x + 9.0f, m.y + 9.0f);
    g.setColour (Theme::ombre);
    // Stroked before the fill, which hides the inner half and leaves a dark rim 1.1 wide.
    g.strokePath (triangle, juce::PathStrokeType (2.2f));
    g.setColour (Theme::corail);
    g.fillPath (triangle);
    g.setColour (badgeFace);
    g.fillRect (juce::Rectangle<float> (m.x + 3.9f, m.y + 3.2f, 1.3f, 3.0f));
    g.fillRect (juce::Rectangle<float> (m.x + 3.9f, m.y + 6.9f, 1.3f, 1.3f));
}

void paintCaption (juce::Graphics& g, const editorlayout::Caption& caption)
{
    g.setFont (captionFont (caption));
    g.setColour (caption.largeOnly ? Theme::texteFaible : Theme::libelle);
    g.drawText (caption.text, caption.area, juce::Justification (caption.justification), true);
    if (caption.sensitive)
        paintMarker (g, markerOrigin (caption));
}
} // namespace

juce::Range<float> titleSpan (const editorlayout::PanelSpec& panel)
{
    const float width = roundedWidth (titleFont(), panel.title);
    const float centre = titleArea (panel).getCentreX();
    return { centre - width * 0.5f, centre + width * 0.5f };
}

juce::Point<float> markerOrigin (const editorlayout::Caption& caption)
{
    const auto area = caption.area.toFloat();
    // Measured from the middle of the area whatever the caption's justification, so a sensitive
    // caption has to be centred. With an area from x = 100 to 220 and text 50 wide, the text
    // starts at 135 and the 9-unit triangle spans 122 to 131.
    const float left = area.getCentreX() - roundedWidth (captionFont (caption), caption.text) * 0.5f;
    return { left - 13.0f, area.getCentreY() - 4.5f };
}

void paintTexts (juce::Graphics& g, const editorlayout::Spec& spec)
{
    paintHeader (g);
    for (const auto& panel : spec.panels)
        paintTitle (g, panel);
    for (const auto& caption : spec.captions)
        if (spec.large || ! caption.largeOnly)
            paintCaption (g, caption);
}

} // namespace panels
