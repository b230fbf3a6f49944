// Tooltips: the size of the box, the side of the mouse it opens on, and the whole text
// inside it, however long.
#include "editor/BrocaraLookAndFeel.h"
#include "plugin_support/Pictures.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using testplugin::hexOf;
using testplugin::near;
using Look = BrocaraLookAndFeel;


// Follows a tooltip from its text to its pixels: tooltipLines wraps it, tooltipSize turns the text
// width and the line count into a box, getTooltipBounds places that box near the mouse and
// drawTooltip paints it. The tests share the same measures: lines of at most 296 pixels, 12 pixels
// of margin on each side, 6 above and below, and 16 per line. Because these numbers are repeated
// here, a change to the tooltip's metrics has to be made in both places.
struct Tip { const char* control; const char* text; };

// The five longest tooltips of the editor.
const Tip longTips[] = {
    { "Harmonics",
      "Natural irregularity of the doubles: timing and level errors of every vocal pulse (up to "
      "1 % of a period and 0.5 dB, the size of a real voice), a little breath, and a slow "
      "decorrelation of the highs between the doubles, the lead and the two channels. LEARN "
      "gives it the jitter of your singer; beyond that value it makes the voice rougher "
      "(sensitive setting)" },
    { "first microphone",
      "Microphone model of double 1. OFF: untouched (the same sound as Virelune 1.2) - 47: warm "
      "tube condenser, full mids, soft presence - 87: clean and precise, presence around 8 kHz "
      "- 12: airy, silky top - 7B: tight dynamic mic with a strong proximity effect. The names "
      "describe a sound: they are interpretations, not copies of real microphones" },
    { "preset bar",
      "Factory preset: WIDE DOUBLE is the state of a new instance; WARM DOUBLE adds Tone 30 %; "
      "TIGHT, CHOIR, SLAP and AIRY are starting points. Choosing one sets every sound setting "
      "of the plugin (not Input, Output, Take, Bypass, Lead, Mono Check nor Learn Time). Right "
      "click or double click on a knob goes back to its value in the preset" },
    { "Blend",
      "BLEND = amount of doubles added to the lead voice (not a dry/wet balance): the lead "
      "keeps its own level, set with Lead Level, whatever Blend is. EXPORT use: Blend and Lead "
      "have no effect on the exported files, which contain the doubles alone (sensitive "
      "setting: it changes how the plugin is used)" },
    { "S",
      "S: attenuates the unvoiced sounds (s, ch, breath) of the DOUBLES only, 0 to 12 dB; the "
      "lead voice is never touched. LEARN sets it so that the sibilants of voice + doubles stay "
      "within 1 dB of the voice alone. Too much makes the doubles lisp (sensitive setting)" },
};

// Rounds up, so a text is never reported narrower than it is: 295.2 counts as 296.
int widthOf (const juce::String& text)
{
    return (int) std::ceil (Theme::textWidth (Look::tooltipFont(), text));
}

// Words of a tooltip until its text is at least `wanted` pixels wide.
juce::String textOfWidth (int wanted)
{
    // Adds one word at a time until the width is reached, so the result overshoots by less than
    // one more " take".
    juce::String text;
    while (widthOf (text) < wanted)
        text << (text.isEmpty() ? "" : " ") << "take";
    return text;
}

// The expected width is the text width plus 24, at most 320. The expected height is 14 plus 16 per
// line, where the number of lines is the larger of the given count and 1 + textWidth / 296 rounded
// down. So 296 with one line counts as two and gives 46, while 600 with four lines keeps the four
// and gives 78.
TEST (BrocaraTooltip, BoxGrowsALinePerFullTextWidth)
{
    struct Case { int textWidth, lines, width, height; };
    for (const auto& c : { Case { 100, 1, 124, 30 }, Case { 295, 1, 319, 30 }, Case { 296, 1, 320, 46 },
                           Case { 600, 3, 320, 62 }, Case { 600, 4, 320, 78 }, Case { 2000, 7, 320, 126 } })
    {
        const auto box = Look::tooltipSize (c.textWidth, c.lines);
        EXPECT_EQ (box.getWidth(), c.width) << c.textWidth << " " << c.lines;
        EXPECT_EQ (box.getHeight(), c.height) << c.textWidth << " " << c.lines;
    }
}

// Right of and below the mouse, or left of and above it past the middle of the area.
TEST (BrocaraTooltip, OpensTowardsTheMiddleOfTheArea)
{
    Look look;
    const auto text = textOfWidth (600);
    // From 592 (2 x 296) up to but not including 888 (3 x 296) the width alone asks for three
    // lines. With at most three wrapped lines as well, the box is 14 + 3 x 16 = 62 high in the
    // cases below, whatever the exact font metrics.
    ASSERT_GE (widthOf (text), 592);
    ASSERT_LT (widthOf (text), 888);
    ASSERT_LE (Look::tooltipLines (text, 296.0f).size(), 3);

    using R = juce::Rectangle<int>;
    struct Case { R area; juce::Point<int> mouse; R expected; };
    // Towards the right and below, the box starts 18 and 6 pixels from the mouse: 100, 100 gives
    // 118, 106. Towards the left and above, its far edges stay 12 and 6 away: 1500 - 12 - 320 =
    // 1168 and 800 - 6 - 62 = 732. The exact middle still counts as right and below, one pixel
    // more flips it, and the middle is that of the area, so 500, 350 for the area that starts at
    // 100, 50. In the area 70 high, 60 - 6 - 62 = -8 is moved to 0.
    for (const auto& c : { Case { { 0, 0, 1600, 904 }, { 100, 100 }, { 118, 106, 320, 62 } },
                           Case { { 0, 0, 1600, 904 }, { 1500, 800 }, { 1168, 732, 320, 62 } },
                           Case { { 0, 0, 1600, 904 }, { 800, 452 }, { 818, 458, 320, 62 } },
                           Case { { 0, 0, 1600, 904 }, { 801, 453 }, { 469, 385, 320, 62 } },
                           Case { { 0, 0, 1600, 904 }, { 1590, 10 }, { 1258, 16, 320, 62 } },
                           Case { { 0, 0, 1600, 904 }, { 300, 880 }, { 318, 812, 320, 62 } },
                           Case { { 100, 50, 800, 600 }, { 499, 349 }, { 517, 355, 320, 62 } },
                           Case { { 100, 50, 800, 600 }, { 501, 351 }, { 169, 283, 320, 62 } },
                           // Kept inside the area, and no wider than it.
                           Case { { 0, 0, 1600, 904 }, { 1590, 450 }, { 1258, 456, 320, 62 } },
                           Case { { 0, 0, 200, 904 }, { 10, 10 }, { 0, 16, 200, 78 } },
                           Case { { 0, 0, 1600, 70 }, { 10, 60 }, { 28, 0, 320, 62 } } })
    {
        EXPECT_EQ (look.getTooltipBounds (text, c.mouse, c.area), c.expected)
            << c.area.toString() << " at " << c.mouse.toString();
    }
}

// The editor's longest tooltips hold several times 296 pixels of text; each is wrapped
// whole into its box.
TEST (BrocaraTooltip, LongTooltipsFitTheirBoxWhole)
{
    Look look;
    for (const auto& tip : longTips)
    {
        const juce::String text (tip.text);
        const auto box = look.getTooltipBounds (text, { 100, 100 }, { 0, 0, 1600, 904 });
        // Wraps at the width the box leaves for text, 320 - 24 = 296 for a full-width box.
        const auto lines = Look::tooltipLines (text, (float) box.getWidth() - 24.0f);

        // Joining with single spaces gives back the exact text, so no word is lost, doubled or
        // split and the line breaks replace just the spaces.
        EXPECT_EQ (lines.joinIntoString (" "), text) << tip.control;
        // The extra 0.01 absorbs float rounding in the measured width.
        for (const auto& line : lines)
            EXPECT_LE (Theme::textWidth (Look::tooltipFont(), line), 296.01f) << tip.control << ": " << line;
        // Without the 12 pixels of vertical margin, the box must still hold 16 pixels for every
        // line.
        EXPECT_GE (box.getHeight() - 12, 16 * lines.size()) << tip.control;
        EXPECT_GT (lines.size(), 6) << tip.control;   // more than six lines
    }
}

// A word longer than a line is broken at the edge instead of running out of the box.
TEST (BrocaraTooltip, OverlongWordIsBrokenAtTheEdge)
{
    const auto word = juce::String::repeatedString ("X", 60);
    const auto lines = Look::tooltipLines ("A " + word + " B", 296.0f);
    EXPECT_GE (lines.size(), 3);
    // A break inside the long word leaves no space behind, so the lines are joined with nothing
    // and the remaining spaces removed before comparing. All 60 letters and both neighbours must
    // survive in order.
    EXPECT_EQ (lines.joinIntoString ("").removeCharacters (" "), "A" + word + "B");
    for (const auto& line : lines)
        EXPECT_LE (Theme::textWidth (Look::tooltipFont(), line), 296.01f) << line;
}

TEST (BrocaraTooltip, DrawsEveryLineInsideTheBox)
{
    Look look;
    // The tolerance is wide because small glyphs at twice the size have many half-blended edge
    // pixels.
    const auto creamText = [] (juce::Colour c) { return near (c, Theme::texte, 40); };
    // One long text fills the box to its full width, and one short text gets a box of its own
    // width.
    for (const auto& tip : { longTips[0], Tip { "BYPASS", "Bypass (latency compensated)" } })
    {
        const juce::String text (tip.text);
        const auto box = look.getTooltipBounds (text, { 100, 100 }, { 0, 0, 1600, 904 });
        const auto w = box.getWidth();
        const auto h = box.getHeight();
        const auto name = "tooltip-" + juce::String (tip.control).toLowerCase().replaceCharacter (' ', '-');
        const auto picture = testplugin::paintDrawing (name, w, h, 2.0f, [&] (juce::Graphics& g)
        {
            look.drawTooltip (g, text, w, h);
        });

        // The fill is slightly transparent (0xf7 is 247 of 255), so the expected colour is the
        // fill blended over the theme's background.
        const auto fill = testplugin::over (juce::Colour (0xf70d1730), Theme::fond);
        // At x = 6 the probe is halfway into the 12-pixel margin, where no text can cover the
        // fill.
        EXPECT_TRUE (near (picture.at (6.0f, (float) h / 2.0f), fill, 2)) << name << " " << hexOf (picture.at (6.0f, (float) h / 2.0f));
        EXPECT_FALSE (near (picture.at ((float) w / 2.0f, 0.6f), fill, 20)) << name << " outline";

        // Ink on each 16-pixel row of text, none in the margins.
        const auto lines = Look::tooltipLines (text, (float) w - 24.0f);
        // The lines are centred in the height left after the margins. One line in a box 30 high
        // gives (30 - 12 - 16) / 2 = 1, so the text starts at 7. If the box has room for more
        // lines than the wrapping needed, the spare height is split above and below.
        const auto top = 6.0f + (float) ((h - 12 - 16 * lines.size()) / 2);
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_GT (picture.count ({ 12.0f, top + 16.0f * (float) i, (float) w - 24.0f, 16.0f }, creamText), 10)
                << name << " line " << i;
        // The strips checked are one pixel narrower than the margins (11 of 12, and 5 of 6 at the
        // bottom), which leaves room for the soft edge of a glyph.
        EXPECT_EQ (picture.count ({ 0.0f, 0.0f, 11.0f, (float) h }, creamText), 0) << name;
        EXPECT_EQ (picture.count ({ (float) w - 11.0f, 0.0f, 11.0f, (float) h }, creamText), 0) << name;
        EXPECT_EQ (picture.count ({ 0.0f, (float) h - 5.0f, (float) w, 5.0f }, creamText), 0) << name;
    }
}

} // namespace
