#include "editor/EditorCanvas.h"

#include "editor/Theme.h"

EditorCanvas::EditorCanvas()
{
    setOpaque (true);
}

EditorCanvas::~EditorCanvas() = default;

void EditorCanvas::setSpec (editorlayout::Spec newSpec)
{
    spec = std::move (newSpec);
    backgroundState = -1;
    repaint();
}

// A plain rendering of the layout's plates, frames and captions.
void EditorCanvas::paint (juce::Graphics& g)
{
    g.fillAll (Theme::fond);

    for (const auto& panel : spec.panels)
    {
        const auto area = panel.area.toFloat();
        g.setColour (juce::Colour (0xff243050));
        g.fillRoundedRectangle (area, 8.0f);
        g.setColour (Theme::laiton.withAlpha ((juce::uint8) 0x59));
        g.drawRoundedRectangle (area.reduced (0.5f), 8.0f, 1.0f);
        g.setFont (titleFont());
        g.setColour (Theme::laiton);
        g.drawText (panel.title, area.withTrimmedLeft (14.0f).withTrimmedRight (14.0f).withTrimmedTop (7.0f).withHeight (16.0f),
                    juce::Justification::centred, true);
    }

    for (const auto& frame : spec.screens)
    {
        g.setColour (juce::Colours::black);
        g.fillRoundedRectangle (frame.toFloat().reduced (6.0f), 6.0f);
    }

    for (const auto& caption : spec.captions)
    {
        if (caption.largeOnly && ! spec.large)
            continue;
        g.setFont (caption.largeOnly ? Theme::mono (8.0f, false) : Theme::mono (10.0f, true));
        g.setColour (caption.largeOnly ? Theme::texteFaible : Theme::libelle);
        g.drawText (caption.text, caption.area, juce::Justification (caption.justification), true);
    }
}
