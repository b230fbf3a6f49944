/*
 * Draws four equal tabs and switches between them on a click. The public current field decides
 * which tab is lit; assigning it from outside neither repaints nor calls onChange.
 */
#include "editor/ScreenTabs.h"

#include "editor/WidgetPaint.h"
#include "ui/Theme.h"

#include <cmath>

ScreenTabs::ScreenTabs()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ScreenTabs::~ScreenTabs() = default;

int ScreenTabs::tabAt (float x, int width) noexcept
{
    if (width <= 0 || ! std::isfinite (x))
        return -1;
    const float tab = std::trunc (x / ((float) width / 4.0f));
    // Limited before the cast, as converting a float beyond int's range is undefined. At width
    // 400, x = 250 gives tab 2, x = 400 gives 3 and a negative x gives 0.
    return tab <= 0.0f ? 0 : tab >= 3.0f ? 3 : (int) tab;
}

void ScreenTabs::mouseDown (const juce::MouseEvent& e)
{
    const int tab = tabAt (e.position.x, getWidth());
    if (tab < 0 || tab == current)
        return;

    // Stored before the callback, so a handler that reads current finds the new tab.
    current = tab;
    repaint();
    if (onChange)
        onChange (tab);
}

void ScreenTabs::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (Theme::fondControle.withAlpha ((juce::uint8) 0xeb));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);
    g.setColour (Theme::contour);
    g.drawRoundedRectangle (widgetpaint::innerBounds (*this), 4.0f, 1.0f);

    static const char* const names[] = { "SCOPE", "TAKES", "EQ", "LEARN" };
    g.setFont (Theme::mono (10.0f, true));
    const float tabWidth = w / 4.0f;
    for (int t = 0; t < 4; ++t)
    {
        const juce::Rectangle<float> area ((float) t * tabWidth, 0.0f, tabWidth, h);
        g.setColour (t == current ? Theme::laiton : Theme::texteSecondaire);
        g.drawText (names[t], area, juce::Justification::centred, true);
    }

    g.setColour (Theme::laiton);
    // At width 400, tab 1 is underlined from x = 108 to 192.
    g.fillRect ((float) current * tabWidth + 8.0f, h - 3.0f, tabWidth - 16.0f, 1.5f);
}
