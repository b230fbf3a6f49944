// Tooltips: a rounded dark box beside the mouse, on the side facing the middle of the
// window, holding its whole text in lines of at most 296 pixels.
#include "editor/BrocaraLookAndFeel.h"

#include "ui/Theme.h"

#include <cmath>

namespace
{
constexpr int lineStep = 16;     // the box grows this much per line of text
constexpr int textMarginX = 12;
constexpr int textMarginY = 6;

// Up to the longest head of `word` that fits in `width`, at least one character.
int fittingHead (const juce::Font& font, const juce::String& word, float width)
{
    int n = 1;
    while (n < word.length() && Theme::textWidth (font, word.substring (0, n + 1)) <= width)
        ++n;
    return n;
}
} // namespace

juce::Font BrocaraLookAndFeel::tooltipFont()
{
    return Theme::mono (12.5f, false);
}

juce::StringArray BrocaraLookAndFeel::tooltipLines (const juce::String& text, float width)
{
    const auto font = tooltipFont();
    // Rounding of the measured widths must not push a line that was measured to fit
    // onto the next one.
    const auto room = width + 0.01f;

    juce::StringArray lines;
    for (const auto& paragraph : juce::StringArray::fromLines (text))
    {
        juce::String line;
        for (auto word : juce::StringArray::fromTokens (paragraph, " ", ""))
        {
            const auto joined = line.isEmpty() ? word : line + " " + word;
            if (Theme::textWidth (font, joined) <= room)
            {
                line = joined;
                continue;
            }
            if (line.isNotEmpty())
                lines.add (line);

            // A word wider than the box is broken where it reaches the edge.
            while (word.length() > 1 && Theme::textWidth (font, word) > room)
            {
                const auto head = fittingHead (font, word, room);
                lines.add (word.substring (0, head));
                word = word.substring (head);
            }
            line = word;
        }
        lines.add (line);
    }
    return lines;
}

juce::Rectangle<int> BrocaraLookAndFeel::tooltipSize (int textWidth, int numLines) noexcept
{
    // One line per full 296 pixels of text beyond the first, or more when wrapping at
    // word boundaries takes more.
    const auto extraLines = juce::jmax (textWidth / tooltipTextWidth, numLines - 1);
    return { juce::jmin (textWidth, tooltipTextWidth) + 2 * textMarginX, 30 + lineStep * extraLines };
}

juce::Rectangle<int> BrocaraLookAndFeel::getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                                           juce::Rectangle<int> parentArea)
{
    const auto textWidth = (int) std::ceil (Theme::textWidth (tooltipFont(), text));
    const auto width = juce::jmin (juce::jmin (textWidth, tooltipTextWidth) + 2 * textMarginX, parentArea.getWidth());
    const auto lines = tooltipLines (text, (float) juce::jmax (0, width - 2 * textMarginX));
    auto box = tooltipSize (textWidth, lines.size());

    const auto x = parentArea.getX() + parentArea.getWidth() / 2 < screenPos.x ? screenPos.x - 12 - box.getWidth()
                                                                             : screenPos.x + 18;
    const auto y = parentArea.getY() + parentArea.getHeight() / 2 < screenPos.y ? screenPos.y - 6 - box.getHeight()
                                                                              : screenPos.y + 6;
    box.setPosition (x, y);
    box.setSize (juce::jmin (box.getWidth(), parentArea.getWidth()), juce::jmin (box.getHeight(), parentArea.getHeight()));

    // Moved inside the area; where it cannot fit, its left and top edges stay inside.
    box.setPosition (juce::jmax (parentArea.getX(), juce::jmin (box.getX(), parentArea.getRight() - box.getWidth())),
                     juce::jmax (parentArea.getY(), juce::jmin (box.getY(), parentArea.getBottom() - box.getHeight())));
    return box;
}

void BrocaraLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto bounds = juce::Rectangle<float> ((float) width, (float) height);
    g.setColour (juce::Colour (0xf70d1730));
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (juce::Colour (0x8cf0b548));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 6.0f, 1.0f);

    const auto area = juce::Rectangle<int> (textMarginX, textMarginY,
                                            juce::jmax (0, width - 2 * textMarginX),
                                            juce::jmax (0, height - 2 * textMarginY));
    const auto lines = tooltipLines (text, (float) area.getWidth());

    // The lines sit on 16-pixel rows, the block centred in the text area.
    auto row = area.withHeight (lineStep).withY (area.getY() + (area.getHeight() - lineStep * lines.size()) / 2);
    g.setColour (Theme::texte);
    g.setFont (tooltipFont());
    for (const auto& line : lines)
    {
        g.drawText (line, row, juce::Justification::centredLeft, false);
        row.translate (0, lineStep);
    }
}
