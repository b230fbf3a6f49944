#pragma once

#include "editor/BrocaraLookAndFeel.h"
#include "editor/EditorCanvas.h"
#include "editor/EditorLayout.h"
#include "editor/Knob.h"
#include "editor/MicResponseView.h"
#include "editor/PresetBar.h"
#include "editor/ScreenTabs.h"
#include "editor/SegmentedSwitch.h"
#include "editor/StereoMeter.h"
#include "editor/TakeDisplay.h"
#include "editor/TweakTab.h"
#include "processor/VireluneProcessor.h"
#include "screens/EqView.h"
#include "screens/LearnView.h"
#include "screens/PitchView.h"
#include "screens/TakeView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

// The plug-in's window. Everything sits on one canvas laid out in a design space 1600
// units wide, which the canvas's transform scales to the window. The components are
// declared in the order they are built; destruction runs in reverse, so every
// attachment goes before the control it drives.
class VireluneEditor : public juce::AudioProcessorEditor,
                       private juce::Timer
{
public:
    using Knob = EditorKnob;
    using Canvas = EditorCanvas;
    using Spec = editorlayout::Spec;
    using PanelSpec = editorlayout::PanelSpec;
    using Caption = editorlayout::Caption;

    static constexpr int designWidth = editorlayout::designWidth;

    explicit VireluneEditor (VireluneProcessor&);
    ~VireluneEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Height of the design space for the current mode: 604 units, 260 fewer in
    // COMPACT, 300 more while the Tweaking panel is open.
    int designHeight() const noexcept;

    // Places every component for the current mode, number of doubles and width, and
    // hands the canvas its new description.
    void layoutAll();
    void placeBelow (Knob& knob, int centreX, int centreY, int diameter, int textBoxWidth);

    // How many of the Tweaking panel's 26 settings differ from the current preset.
    int tweakCount() const;

    // The scale FIT SCREEN uses: the biggest multiple of 0.05 in 0.6 ... 1.5 at which
    // the current mode's design goes into the user area (less a margin) of the display
    // showing most of the window, or of the primary display when none shows it.
    double fitScale() const;

    Knob& knob (editorlayout::Knob slot) noexcept { return knobs[(size_t) slot]; }
    SegmentedSwitch& switchAt (editorlayout::Switch slot) noexcept { return *switches[(size_t) slot]; }

    juce::Rectangle<int> eqHoverArea;
    int savedTab = -1;
    int lastVoices = -1;
    VireluneProcessor& processorRef;
    BrocaraLookAndFeel lookAndFeel;
    Canvas canvas;
    juce::TooltipWindow tooltipWindow { &canvas, 700 };
    PitchView pitchView { processorRef };
    EqView eqView { processorRef };
    TakeView takeView { processorRef };
    LearnView learnView { processorRef };
    StereoMeter stereoMeter { processorRef };
    MicResponseView micResponse { processorRef };
    ScreenTabs screenTabs;
    PresetBar presetBar;
    TweakTab tweakTab;
    juce::TextButton learnButton { "LEARN" };
    juce::TextButton monoButton { "MONO CHECK" };
    juce::TextButton leadButton { "LEAD" };
    juce::TextButton compactButton { "COMPACT" };
    std::array<Knob, editorlayout::numKnobs> knobs;
    std::array<std::unique_ptr<SegmentedSwitch>, editorlayout::numSwitches> switches;
    std::vector<juce::Component*> tweakComponents;
    juce::ComboBox sizeBox;
    bool initialising = true;
    bool programmaticResize = false;
    bool compact = false;
    bool tweakOpen = false;
    bool fit = true;
    bool snapshotMode = false;
    bool savePending = false;
    juce::uint32 lastResizeMs = 0;
    double scaleToSave = 1.0;
    // The sizes the editor last gave itself, the latest first, with the millisecond
    // counter at each (0: none, or answered already).
    struct OwnSize
    {
        juce::Point<int> size;
        juce::uint32 ms = 0;
    };
    std::array<OwnSize, 4> ownSizes {};
    TakeDisplay takeDisplay { *processorRef.apvts.getParameter (virelune::ids::take) };
    juce::TextButton prevTakeButton;
    juce::TextButton nextTakeButton;
    juce::TextButton bypassButton { "BYPASS" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> monoAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> leadAttachment;

private:
    void timerCallback() override;

    // Construction.
    void restoreUiState (double& wantedScale);
    void setupKnob (Knob& knob, const char* paramId, bool brass, juce::Colour fill, const juce::String& tooltip);
    void makeSwitch (std::unique_ptr<SegmentedSwitch>& slot, const char* paramId, juce::StringArray items,
                     bool vertical, const juce::String& tooltip);
    void styleButton (juce::TextButton& button, juce::Colour led, bool lit, const juce::String& tooltip);
    void setInitialSize (double wantedScale);
    void applyShapeLimits();

    // Handlers.
    void showTab (int tab);
    void stepTake (int step);
    void stepPreset (int step);
    void learnClicked();
    void sizeHandler();
    void compactHandler();
    void tweakingHandler();
    void refitWindow();
    void followEqHover();
    void flushPendingSize();

    void showScreens();
    void updateTweakTab();
    void syncSizeBox();
    void resizeToScale (double scale);
    void setOwnSize (double scale);
    bool takeOwnSizeEcho();
    void updateControlStates();
    void updateLearnMarks();
    bool twoDoubles() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VireluneEditor)
};
