#include "editor/VireluneEditor.h"

#include "editor/ControlTables.h"
#include "editor/WindowPrefs.h"
#include "processor/Presets.h"
#include "processor/StoredInput.h"
#include "ui/RawParameter.h"
#include "ui/Theme.h"

#include <cmath>

namespace
{
namespace layout = editorlayout;
namespace stored = virelune::stored;

bool storedFlagOr (const juce::var& value, bool fallback)
{
    return stored::storedFlag (value).value_or (fallback);
}
} // namespace

VireluneEditor::VireluneEditor (VireluneProcessor& p)
    : juce::AudioProcessorEditor (p), processorRef (p)
{
    setLookAndFeel (&lookAndFeel);

    addAndMakeVisible (canvas);
    setOpaque (true);
    for (auto* c : std::initializer_list<juce::Component*> { &pitchView, &eqView, &takeView, &learnView, &screenTabs,
                                                             &stereoMeter, &micResponse, &presetBar, &tweakTab,
                                                             &takeDisplay })
        canvas.addAndMakeVisible (c);

    double wantedScale = 1.0;
    restoreUiState (wantedScale);

    screenTabs.setTooltip (tooltips::screenTabs);
    const auto storedTab = stored::storedNumber (processorRef.stateProperty ("gfxTab"));
    screenTabs.current = storedTab && std::isfinite (*storedTab) ? (int) juce::jlimit (0.0, 3.0, *storedTab) : ScreenTab::takes;
    screenTabs.onChange = [this] (int tab) { showTab (tab); };

    for (const auto slot : controls::setupOrder)
    {
        const auto& row = controls::knobs[slot];
        setupKnob (knob (slot), row.paramId, row.brass, Theme::laiton, row.tooltip);
    }
    for (int slot = 0; slot < layout::numKnobs; ++slot)
        if (controls::knobs[slot].limit > 0.0)
            knobs[(size_t) slot].slider.getProperties().set (BrocaraLookAndFeel::limitProperty, controls::knobs[slot].limit);
    for (int slot = 0; slot < layout::numKnobs; ++slot)
    {
        if (! controls::knobs[slot].position)
            continue;
        auto& slider = knobs[(size_t) slot].slider;
        slider.textFromValueFunction = [] (double v) { return positionText (v); };
        slider.valueFromTextFunction = [] (const juce::String& t) { return positionFromText (t); };
        slider.updateText();
    }

    for (int slot = 0; slot < layout::numSwitches; ++slot)
    {
        const auto& row = controls::switches[slot];
        juce::StringArray items (row.items, row.numItems);
        makeSwitch (switches[(size_t) slot], row.paramId, items, row.vertical, row.tooltip);
    }

    for (auto [button, direction] : { std::pair { &prevTakeButton, -1 }, std::pair { &nextTakeButton, 1 } })
    {
        button->getProperties().set (BrocaraLookAndFeel::noLedProperty, true);
        button->getProperties().set (BrocaraLookAndFeel::arrowProperty, direction);
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        canvas.addAndMakeVisible (button);
    }
    takeDisplay.setTooltip (tooltips::takeDisplay);
    prevTakeButton.onClick = [this] { stepTake (-1); };
    nextTakeButton.onClick = [this] { stepTake (1); };

    styleButton (leadButton, Theme::laiton, true, tooltips::leadButton);
    styleButton (bypassButton, Theme::corail, false, tooltips::bypassButton);
    styleButton (monoButton, Theme::texte, true, tooltips::monoButton);
    styleButton (compactButton, Theme::laiton, true, tooltips::compactButton);

    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    monoAttachment = std::make_unique<ButtonAttachment> (processorRef.apvts, virelune::ids::monocheck, monoButton);
    bypassAttachment = std::make_unique<ButtonAttachment> (processorRef.apvts, virelune::ids::bypass, bypassButton);
    leadAttachment = std::make_unique<ButtonAttachment> (processorRef.apvts, virelune::ids::lead, leadButton);

    compactButton.setToggleState (compact, juce::dontSendNotification);
    compactButton.onClick = [this] { compactHandler(); };

    canvas.addAndMakeVisible (learnButton);
    learnButton.getProperties().set (BrocaraLookAndFeel::ledProperty, (juce::int64) Theme::laiton.getARGB());
    learnButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    learnButton.setTooltip (tooltips::learnButton);
    learnButton.onClick = [this] { learnClicked(); };

    presetBar.setTooltip (tooltips::presetBar);
    presetBar.onStep = [this] (int step) { stepPreset (step); };
    tweakTab.setTooltip (tooltips::tweakTab);
    tweakTab.onClick = [this] { tweakingHandler(); };

    // The Tweaking panel's knobs, then its switches, each in slot order, then the view.
    for (int slot = 0; slot < layout::numKnobs; ++slot)
        if (controls::knobs[slot].tweaking)
            tweakComponents.push_back (&knobs[(size_t) slot].slider);
    for (int slot = 0; slot < layout::numSwitches; ++slot)
        if (controls::switches[slot].tweaking)
            tweakComponents.push_back (switches[(size_t) slot].get());
    tweakComponents.push_back (&micResponse);

    sizeBox.addItemList ({ "FIT SCREEN", "80%", "90%", "100%", "120%", "150%" }, 1);
    sizeBox.setTextWhenNothingSelected ("SIZE");
    sizeBox.setTooltip (tooltips::sizeBox);
    sizeBox.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    canvas.addAndMakeVisible (sizeBox);
    sizeBox.onChange = [this] { sizeHandler(); };

    layoutAll();
    setResizable (true, true);
    setInitialSize (wantedScale);

    initialising = false;
    layoutAll();
    syncSizeBox();

    timerCallback();
    startTimerHz (8);
}

// The members go in the reverse of their declaration order after this.
VireluneEditor::~VireluneEditor()
{
    stopTimer();
    if (savePending)
        flushPendingSize();
    setLookAndFeel (nullptr);
}

void VireluneEditor::paint (juce::Graphics& g)
{
    // The canvas covers the window but for the fractions of a pixel its scale leaves
    // along its edges: the window's own colour fills those, so that the window paints
    // every pixel (it says it is opaque, and a host then paints nothing under it).
    const auto covered = canvas.getLocalBounds().toFloat().transformedBy (canvas.getTransform());
    const auto inside = juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (covered.getX()), (int) std::ceil (covered.getY()),
                                                                  (int) std::floor (covered.getRight()), (int) std::floor (covered.getBottom()));
    g.excludeClipRegion (inside);
    g.fillAll (Theme::fond);
}

int VireluneEditor::designHeight() const noexcept
{
    return layout::designHeight (compact, tweakOpen);
}

// The window's modes come from the plug-in state. A state carrying "snapScale" asks for
// a fixed picture of the window (snapshot mode): its own mode properties and scale
// apply, and the window writes none of its choices back.
void VireluneEditor::restoreUiState (double& wantedScale)
{
    const auto snapScale = processorRef.stateProperty ("snapScale");
    snapshotMode = ! snapScale.isVoid();

    if (snapshotMode)
    {
        compact = storedFlagOr (processorRef.stateProperty ("snapCompact"), false);
        tweakOpen = storedFlagOr (processorRef.stateProperty ("snapTweak"), false);
        fit = false;

        // Stored state is outside input: a scale the SIZE box could not give (zero,
        // negative, not a number, or large enough to ask for a gigantic backing
        // image) is ignored.
        const auto scale = stored::storedNumber (snapScale);
        if (scale && *scale >= layout::smallestScale && *scale <= layout::largestScale)
            wantedScale = *scale;
        return;
    }

    compact = storedFlagOr (processorRef.stateProperty ("compact"), false);
    tweakOpen = storedFlagOr (processorRef.stateProperty ("tweakOpen"), false);

    // The size is the user's, from the preferences file; the file's "compact" plays no part.
    const auto prefs = windowprefs::loadPrefs();
    fit = prefs.fit;
    wantedScale = prefs.scale;
}

void VireluneEditor::setupKnob (Knob& k, const char* paramId, bool brass, juce::Colour fill, const juce::String& tooltip)
{
    auto& slider = k.slider;
    slider.setName (paramId);
    slider.getProperties().set (BrocaraLookAndFeel::knobStyleProperty, brass ? "brass" : "steel");
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 18);
    slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    slider.setColour (juce::Slider::rotarySliderFillColourId, fill);
    slider.setTooltip (tooltip);
    slider.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    const juce::String id (paramId);
    slider.onReset = [this, id]
    {
        // Sent even when the value stays: the host sees the reset as one whole gesture.
        if (auto* parameter = processorRef.apvts.getParameter (id))
            setAsGesture (*parameter, processorRef.presetReference (id.toRawUTF8()));
    };

    slider.setBufferedToImage (true);
    canvas.addAndMakeVisible (slider);

    if (processorRef.apvts.getParameter (paramId) != nullptr)
    {
        k.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processorRef.apvts, paramId, slider);
        // The knob resets to the preset's value, never to the parameter's default.
        slider.setDoubleClickReturnValue (false, 0.0);
    }
}

void VireluneEditor::makeSwitch (std::unique_ptr<SegmentedSwitch>& slot, const char* paramId, juce::StringArray items,
                                 bool vertical, const juce::String& tooltip)
{
    slot = std::make_unique<SegmentedSwitch> (processorRef.apvts, paramId, std::move (items), vertical);
    slot->setTooltip (tooltip);
    canvas.addAndMakeVisible (*slot);
}

void VireluneEditor::styleButton (juce::TextButton& button, juce::Colour led, bool lit, const juce::String& tooltip)
{
    button.setClickingTogglesState (true);
    button.getProperties().set (BrocaraLookAndFeel::ledProperty, (juce::int64) led.getARGB());
    if (lit)
        button.getProperties().set (BrocaraLookAndFeel::litProperty, true);
    button.setTooltip (tooltip);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    canvas.addAndMakeVisible (button);
}

// Which screen shows: the one of the current tab, none in COMPACT.
void VireluneEditor::showScreens()
{
    const int tab = screenTabs.current;
    pitchView.setVisible (! compact && tab == ScreenTab::scope);
    takeView.setVisible (! compact && tab == ScreenTab::takes);
    eqView.setVisible (! compact && tab == ScreenTab::eq);
    learnView.setVisible (! compact && tab == ScreenTab::learn);
    stereoMeter.setVisible (! compact);
    screenTabs.setVisible (! compact);
}

void VireluneEditor::showTab (int tab)
{
    savedTab = -1;
    showScreens();
    processorRef.setStateProperty ("gfxTab", tab);
}

void VireluneEditor::stepTake (int step)
{
    // The display's attachment sends nothing when the take stays (an arrow at its end).
    takeDisplay.request (juce::jlimit (TakeDisplay::firstTake, TakeDisplay::lastTake, takeDisplay.value + step));
}

void VireluneEditor::stepPreset (int step)
{
    processorRef.loadPreset ((processorRef.presetIndex() + step + virelune::presets::numPresets) % virelune::presets::numPresets);
    timerCallback();
}

void VireluneEditor::learnClicked()
{
    if (! processorRef.startOrStopLearn() || compact || screenTabs.current == ScreenTab::learn)
        return;

    screenTabs.current = ScreenTab::learn;
    screenTabs.repaint();
    if (screenTabs.onChange)
        screenTabs.onChange (ScreenTab::learn);
}
