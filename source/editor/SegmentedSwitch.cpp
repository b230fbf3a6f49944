/*
 * Shows a choice parameter as segments and lets clicks and the wheel change it. Input goes through
 * select to the attachment; the parameter's answer arrives in parameterChanged, which alone
 * updates index and repaints. Painting and hit testing share segment, so what is lit and what is
 * clickable cannot differ.
 */
#include "editor/SegmentedSwitch.h"

#include "editor/WidgetPaint.h"
#include "ui/Theme.h"

#include <cmath>
#include <numeric>

namespace
{
juce::Font segmentFont (bool selected)
{
    return Theme::mono (10.0f, selected);
}
} // namespace

// paramId must name an existing parameter of state. Members are built in the order of their
// declaration, so items is filled before widths measures it. The null argument means that changes
// are not recorded for undo.
SegmentedSwitch::SegmentedSwitch (juce::AudioProcessorValueTreeState& state, const char* paramId,
                                  juce::StringArray itemsToUse, bool isVertical)
    : items (std::move (itemsToUse)),
      vertical (isVertical),
      attachment (*state.getParameter (paramId), [this] (float value) { parameterChanged (value); }, nullptr),
      widths (naturalWidths (items))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Comes last because it calls parameterChanged at once, which reads items and sets index.
    attachment.sendInitialUpdate();
}

SegmentedSwitch::~SegmentedSwitch() = default;

int SegmentedSwitch::indexFor (float value, int numItems) noexcept
{
    if (! std::isfinite (value) || numItems <= 0)
        return 0;
    const float rounded = std::round (value);
    if (rounded < 0.0f)
        return 0;
    // Compared as floats before the cast, so huge values stay in range. With three items, 1.4
    // gives 1, 1.5 gives 2 and 7 gives 2.
    return rounded >= (float) (numItems - 1) ? numItems - 1 : (int) rounded;
}

void SegmentedSwitch::parameterChanged (float value)
{
    index = indexFor (value, items.size());
    repaint();
}

std::vector<float> SegmentedSwitch::naturalWidths (const juce::StringArray& texts)
{
    // Measures in the selected font for all segments, so the layout does not shift as the
    // selection moves. A text 25.3 wide gives 26 + 12 = 38.
    const auto font = segmentFont (true);
    std::vector<float> result;
    for (const auto& text : texts)
        result.push_back (std::ceil (Theme::textWidth (font, text)) + 12.0f);
    return result;
}

juce::Rectangle<float> SegmentedSwitch::segmentOf (const std::vector<float>& naturalWidths, bool isVertical,
                                                  float width, float height, int i)
{
    const int n = (int) naturalWidths.size();
    // An index out of range gives an empty rectangle, which contains no point.
    if (i < 0 || i >= n)
        return {};

    if (isVertical)
    {
        const float row = height / (float) n;
        return { 0.0f, (float) i * row, width, row };
    }

    // Edges at the running sums, so the segments tile the row and the last one ends
    // exactly at the right edge.
    const double total = std::accumulate (naturalWidths.begin(), naturalWidths.end(), 0.0);
    if (! (total > 0.0))
        return {};
    // Natural widths 30, 50 and 40 in a row 240 wide put segment 1 from 240 * 30 / 120 = 60 to 240
    // * 80 / 120 = 160.
    const double before = std::accumulate (naturalWidths.begin(), naturalWidths.begin() + i, 0.0);
    const double through = before + naturalWidths[(size_t) i];
    const auto left = (float) (width * (before / total));
    const auto right = (float) (width * (through / total));
    return { left, 0.0f, right - left, height };
}

juce::Rectangle<float> SegmentedSwitch::segment (int i) const
{
    return segmentOf (widths, vertical, (float) getWidth(), (float) getHeight(), i);
}

void SegmentedSwitch::select (int i)
{
    // Leaves index alone: it changes when the attachment reports the new value.
    attachment.setValueAsCompleteGesture ((float) i);
}

void SegmentedSwitch::mouseDown (const juce::MouseEvent& e)
{
    // isEnabled is false as well while a parent, such as a panel, is disabled.
    if (! isEnabled() || items.isEmpty())
        return;

    for (int i = 0; i < items.size(); ++i)
    {
        // A rectangle excludes its right and bottom edges, so a shared edge belongs to the later
        // segment.
        if (segment (i).contains (e.position))
        {
            select (i);
            return;
        }
    }
}

void SegmentedSwitch::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Without items the upper limit below would be -1, less than the lower one.
    if (! isEnabled() || items.isEmpty())
        return;

    // Stops at the first and last segment instead of wrapping round.
    if (const int turn = wheelSteps.step (wheel, e.eventTime); turn != 0)
        select (juce::jlimit (0, items.size() - 1, index + turn));
}

void SegmentedSwitch::paint (juce::Graphics& g)
{
    widgetpaint::controlBox (g, widgetpaint::innerBounds (*this));

    for (int i = 0; i < items.size(); ++i)
    {
        const auto s = segment (i);
        // The inset is at most half the segment, so a tiny one shrinks to its middle and no
        // further.
        const auto face = s.reduced (std::min (1.5f, s.getWidth() / 2.0f), std::min (1.5f, s.getHeight() / 2.0f));
        const bool selected = i == index;

        if (selected)
        {
            g.setGradientFill (juce::ColourGradient::vertical (Theme::laitonClair, face.getY(), Theme::laiton, face.getBottom()));
            g.fillRoundedRectangle (face, 3.0f);
        }

        g.setFont (segmentFont (selected));
        g.setColour (selected ? Theme::texteSurLaiton : Theme::texteSecondaire);
        g.drawText (items[i], face, juce::Justification::centred, true);
    }
}
