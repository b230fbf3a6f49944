#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

// Where everything of the window goes, in design units of a space 1600 wide. Plain
// functions of the window's mode, so that tests read the rectangles directly; the
// editor's layoutAll applies them to its components.
namespace editorlayout
{

inline constexpr int designWidth = 1600;

// The scales the window is shown at, as window width / 1600.
inline constexpr double smallestScale = 0.6;
inline constexpr double largestScale = 1.5;

// 604 normally, 344 without the band of screens (COMPACT), 300 more with the Tweaking panel.
int designHeight (bool compact, bool tweakOpen) noexcept;

// The largest scale at which a window of this design height fits a display's user
// area with a margin (24 pixels across, 70 down), in steps of 0.05 and limited to
// 0.6 ... 1.5.
double fitScale (juce::Rectangle<int> userArea, int designHeight) noexcept;

// The top of the main panels: the band of screens sits above it unless COMPACT.
int panelTop (bool compact) noexcept;

// Range captions need room: they appear from 1584 pixels wide (0.99 of the full
// size) upwards.
bool isLargeWidth (int windowWidth) noexcept;

// The knobs and switches of the window, in the editor's slot order.
enum Knob
{
    timingKnob, pitchKnob, formantKnob, scoopKnob, dynamicsKnob, toneKnob, loosenessKnob,
    harmonicsKnob, sibKnob, widthKnob, tweakPositionKnob, position2Knob, mainPositionKnob,
    eqLowKnob, eqHighKnob, eqGainKnob, lowCutKnob, highCutKnob, resKnob, driveKnob,
    micDistanceKnob, micDriveKnob, inputKnob, outputKnob, originalKnob, doublesKnob, mixKnob,
    numKnobs
};

enum Switch
{
    voicesSwitch, stereoSwitch, panlawSwitch, pairmodeSwitch, drivetypeSwitch,
    mic1Switch, mic2Switch, sourcemicSwitch, learnsecSwitch,
    numSwitches
};

struct PanelSpec
{
    juce::String title;          // in capitals
    juce::Rectangle<int> area;
};

struct Caption
{
    static constexpr int centred = 36;       // juce::Justification::centred
    static constexpr int centredLeft = 33;   // juce::Justification::centredLeft

    juce::String text;
    juce::Rectangle<int> area;
    int justification = centred;
    bool sensitive = false;  // a warning marker left of the text
    bool largeOnly = false;  // a range caption, drawn only while Spec::large
};

// What the canvas paints behind the components.
struct Spec
{
    std::vector<PanelSpec> panels;             // in drawing order, which seeds each plate
    std::vector<Caption> captions;
    std::vector<juce::Rectangle<int>> screens; // the recessed frames; none in COMPACT
    int height = 604;
    bool large = true;
};

// A knob with its value box below: the centre of the knob, its diameter and the box width.
struct KnobPlace
{
    juce::Point<int> centre;
    int diameter = 0;
    int boxWidth = 0;

    bool placed() const noexcept { return diameter > 0; }
};

// The bounds a knob takes: the wider of its box and its diameter + 18, and its
// diameter + 38 high (the box is 18 high, with a gap of 2 above it).
juce::Rectangle<int> knobBounds (KnobPlace place) noexcept;

struct Mode
{
    bool compact = false;
    bool tweakOpen = false;
    bool twoDoubles = true;
    bool large = true;
};

// Every rectangle of one layout. An empty rectangle, or a knob not placed, is a
// component this mode hides.
struct Layout
{
    Spec spec;

    juce::Rectangle<int> learnButton, presetBar, compactButton, sizeBox, bypassButton;
    juce::Rectangle<int> prevTakeButton, takeDisplay, nextTakeButton;   // COMPACT only
    juce::Rectangle<int> stereoMeter, screens, screenTabs;              // not COMPACT
    juce::Rectangle<int> leadButton, monoButton, tweakTab;
    juce::Rectangle<int> micResponse, eqHoverArea;                      // Tweaking open only

    std::array<KnobPlace, numKnobs> knobs {};
    std::array<juce::Rectangle<int>, numSwitches> switches {};
};

Layout compute (Mode mode);

} // namespace editorlayout
