/*
 * Places the editor's controls in design units, which the canvas's transform later scales to the
 * window. layoutAll passes the current modes to layout::compute, applies the rectangles it
 * returns, then settles visibility. The constructor runs it twice, and timerCallback again when
 * the number of doubles changes. Every switch must exist and tweakComponents be filled before the
 * first call.
 */
#include "editor/VireluneEditor.h"

#include "ui/RawParameter.h"

namespace
{
namespace layout = editorlayout;

// An empty rectangle means the component has no place in this mode: it is hidden and keeps its old
// bounds.
void place (juce::Component& c, juce::Rectangle<int> bounds)
{
    c.setVisible (! bounds.isEmpty());
    if (! bounds.isEmpty())
        c.setBounds (bounds);
}
} // namespace

// The number of doubles from the raw value of "voices": its choice index, truncated.
bool VireluneEditor::twoDoubles() const
{
    return RawParameter (processorRef.apvts, virelune::ids::voices).index (0, 1) >= 1;
}

void VireluneEditor::placeBelow (Knob& k, int centreX, int centreY, int diameter, int textBoxWidth)
{
    auto& slider = k.slider;
    // Setting the style makes the slider rebuild its text box, so it is done only when something
    // differs. The false argument means not read-only.
    if (slider.getTextBoxPosition() != juce::Slider::TextBoxBelow || slider.isTextBoxEditable() == false
        || slider.getTextBoxWidth() != textBoxWidth || slider.getTextBoxHeight() != 18)
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, textBoxWidth, 18);

    slider.setBounds (layout::knobBounds ({ { centreX, centreY }, diameter, textBoxWidth }));
}

void VireluneEditor::layoutAll()
{
    const bool two = twoDoubles();
    // timerCallback compares against this, so it must match the layout being applied or the next
    // tick would lay out again.
    lastVoices = two ? 1 : 0;

    // During construction the window has no final size yet, so it counts as large; the constructor
    // lays out again once initialising is false.
    const auto l = layout::compute ({ compact, tweakOpen, two, initialising || layout::isLargeWidth (getWidth()) });

    place (learnButton, l.learnButton);
    place (presetBar, l.presetBar);
    place (prevTakeButton, l.prevTakeButton);
    place (takeDisplay, l.takeDisplay);
    place (nextTakeButton, l.nextTakeButton);
    place (compactButton, l.compactButton);
    place (sizeBox, l.sizeBox);
    place (bypassButton, l.bypassButton);

    // The band of screens: every screen takes the same place, and the tab shows one.
    if (! compact)
    {
        stereoMeter.setBounds (l.stereoMeter);
        for (auto* screen : std::initializer_list<juce::Component*> { &pitchView, &takeView, &learnView, &eqView })
            screen->setBounds (l.screens);
        screenTabs.setBounds (l.screenTabs);
    }

    place (leadButton, l.leadButton);
    place (monoButton, l.monoButton);
    // Switches and knobs without a place keep their old bounds. These loops only move them; the
    // Tweaking panel's are shown or hidden further down.
    for (int slot = 0; slot < layout::numSwitches; ++slot)
        if (! l.switches[(size_t) slot].isEmpty())
            switches[(size_t) slot]->setBounds (l.switches[(size_t) slot]);
    for (int slot = 0; slot < layout::numKnobs; ++slot)
        if (const auto& p = l.knobs[(size_t) slot]; p.placed())
            placeBelow (knobs[(size_t) slot], p.centre.x, p.centre.y, p.diameter, p.boxWidth);
    knob (layout::mainPositionKnob).slider.setVisible (l.knobs[layout::mainPositionKnob].placed());

    tweakTab.setBounds (l.tweakTab);
    updateTweakTab();

    for (auto* c : tweakComponents)
        c->setVisible (tweakOpen);
    eqHoverArea = l.eqHoverArea;
    if (tweakOpen)
        micResponse.setBounds (l.micResponse);

    // The width stays the design width whatever the window's size; only the height follows the
    // mode.
    canvas.setBounds (0, 0, designWidth, l.spec.height);
    canvas.setSpec (l.spec);
    showScreens();
}
