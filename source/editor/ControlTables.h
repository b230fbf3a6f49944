#pragma once

#include "editor/EditorLayout.h"

// What each control of the window is bound to and what its tooltip says. The slots
// follow the editor's knob and switch order (editorlayout::Knob and ::Switch).
namespace controls
{

struct KnobRow
{
    const char* paramId;
    bool brass;          // the brass cap of the three main VARIATION knobs
    double limit;        // the value above which the arc warns; 0 for none
    bool tweaking;       // belongs to the Tweaking panel
    bool position;       // shows and reads "L 40", "C", "R 100"
    const char* tooltip;
};

struct SwitchRow
{
    const char* paramId;
    const char* items[5];
    int numItems;
    bool vertical;
    bool tweaking;
    const char* tooltip;
};

extern const KnobRow knobs[editorlayout::numKnobs];
extern const SwitchRow switches[editorlayout::numSwitches];

// The order in which the knobs are set up: the main position knob before the second
// position, so the two knobs of "pos1" come up one after the other.
extern const editorlayout::Knob setupOrder[editorlayout::numKnobs];

} // namespace controls

// The tooltips of the window's other controls (the screens and meters carry their own).
namespace tooltips
{
extern const char* const learnButton;
extern const char* const monoButton;
extern const char* const leadButton;
extern const char* const compactButton;
extern const char* const bypassButton;
extern const char* const takeDisplay;
extern const char* const presetBar;
extern const char* const tweakTab;
extern const char* const screenTabs;
extern const char* const sizeBox;
} // namespace tooltips
