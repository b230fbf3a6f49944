#include "editor/PanelPainting.h"

#include "editor/PlatePainting.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace panels
{

float renderScale (float physicalScale) noexcept
{
    return std::isfinite (physicalScale) ? juce::jlimit (1.0f, 2.0f, physicalScale) : 1.0f;
}

namespace
{
void paintBackdrop (juce::Graphics& g, float height)
{
    juce::ColourGradient glow (juce::Colour (0xff2a3656), 800.0f, -90.0f, juce::Colour (0xff0d1730), 2300.0f, -90.0f, true);
    glow.addColour (0.45, juce::Colour (0xff14213d));
    g.setGradientFill (glow);
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, (float) editorlayout::designWidth, height));

    // The specks come in a handful of colours (white or black at a few alphas): each
    // colour is filled as one list, which is far cheaper than 5000 fills under the
    // render scale's transform.
    std::vector<std::pair<juce::Colour, juce::RectangleList<float>>> specks;
    plates::Random random (plates::speckleSeed);
    for (int i = 0; i < plates::speckCount; ++i)
    {
        const auto speck = plates::nextSpeck (random, (float) editorlayout::designWidth, height);
        auto group = std::find_if (specks.begin(), specks.end(), [&] (const auto& s) { return s.first == speck.colour; });
        if (group == specks.end())
            group = specks.insert (specks.end(), { speck.colour, {} });
        group->second.addWithoutMerging ({ speck.position.x, speck.position.y, 1.0f, 1.0f });
    }
    for (const auto& [colour, list] : specks)
    {
        g.setColour (colour);
        g.fillRectList (list);
    }
}

void paintHeaderBar (juce::Graphics& g)
{
    const juce::Rectangle<int> bar (14, 14, 1572, 58);
    juce::DropShadow (juce::Colour (0x73050a19), 12, { 0, 4 }).drawForRectangle (g, bar);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff243457), 14.0f, 14.0f, juce::Colour (0xff17243e), 721.4f, 72.0f, false));
    g.fillRoundedRectangle (bar.toFloat(), 7.0f);
}

// A recessed black well inside a screen frame, its rim lit from below.
void paintWell (juce::Graphics& g, juce::Rectangle<float> frame)
{
    const auto well = frame.reduced (6.0f);
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (well, 6.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff000000), 0.0f, well.getY(),
                                             juce::Colour (0x33ffffff), 0.0f, well.getBottom(), false));
    g.drawRoundedRectangle (well, 6.0f, 1.5f);
}
} // namespace

juce::Image renderBackground (const editorlayout::Spec& spec, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) editorlayout::designWidth * scale),
                       juce::roundToInt ((float) spec.height * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));

    paintBackdrop (g, (float) spec.height);
    paintHeaderBar (g);

    // The seeds follow the drawing order: the panels, then the screen frames.
    int index = 0;
    for (const auto& panel : spec.panels)
        plates::brushedPlate (g, panel.area.toFloat(), plates::plateSeed (index++), true);
    for (const auto& frame : spec.screens)
    {
        plates::brushedPlate (g, frame.toFloat(), plates::plateSeed (index++), false);
        paintWell (g, frame.toFloat());
    }
    return image;
}

} // namespace panels
