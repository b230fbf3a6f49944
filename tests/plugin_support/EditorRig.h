#pragma once

#include "editor/VireluneEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>

namespace testplugin
{

// The text of the per-user preferences file with these values; an empty one leaves its
// key out.
juce::String preferencesText (const juce::String& scale, const juce::String& fit, const juce::String& compact = {});

// The values of a preferences file by key, as text; empty when there is no file.
std::map<juce::String, juce::String> preferencesIn (const juce::File& file);

// The preferences the window finds on opening. By default they ask for full size
// (scale 1, FIT SCREEN off), so that what the tests measure does not depend on the
// virtual screen; `noPreferences` leaves no file, as on a first opening.
inline const juce::String fullSizePreferences = preferencesText ("1.0", "0");
inline const juce::String noPreferences;

// A processor with its window open, as a host opens it: the state is set up first
// (`before`), then the editor is made through createEditor. HOME and XDG_CONFIG_HOME
// point at a fresh folder while the rig lives, so no per-user file leaks between tests.
struct EditorRig
{
    explicit EditorRig (const std::function<void (VireluneProcessor&)>& before = {},
                        const juce::String& preferences = fullSizePreferences);
    ~EditorRig();
    EditorRig (const EditorRig&) = delete;
    EditorRig& operator= (const EditorRig&) = delete;

    // Where the window keeps its size: under XDG_CONFIG_HOME, as Linux programs do.
    juce::File preferencesFile() const;

    juce::File home;
    juce::String previousHome, previousConfig;
    std::unique_ptr<VireluneProcessor> processor;
    std::unique_ptr<VireluneEditor> editor;
};

// Delivers the messages waiting on the message thread (asynchronous clicks, updates)
// for `milliseconds`, or until none is left when 0.
void pumpMessages (int milliseconds = 0);

// What a host hears of its plug-in's parameters: value changes and change gestures.
class HostLog : private juce::AudioProcessorListener
{
public:
    explicit HostLog (juce::AudioProcessor& processor);
    ~HostLog() override;

    struct Counts
    {
        int changes = 0, begins = 0, ends = 0;
        bool nested = false;      // a gesture began inside another
        bool unbalanced = false;  // a gesture ended that never began
    };

    Counts of (const char* paramId) const;
    int totalChanges() const;
    int totalGestures() const;
    void clear() { counts.clear(); }

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;

    juce::AudioProcessor& processor;
    std::map<int, Counts> counts;
    std::map<int, bool> open;
};

// Mouse events as the framework hands them to a component, at a point in its own
// coordinates.
struct Mouse
{
    juce::Component& target;
    juce::Time time = juce::Time (1000000);

    juce::MouseEvent at (juce::Point<float> position,
                         juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                         int clicks = 1) const;

    void click (juce::Point<float> position,
                juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)) const;

    // A double-click in the order the framework delivers it: press, release, press,
    // release (counted as the second click), then mouseDoubleClick with that release's
    // event, whose modifiers still hold the button.
    void doubleClick (juce::Point<float> position,
                      juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));

    // A left-button drag in `steps` moves, then the release.
    void drag (juce::Point<float> from, juce::Point<float> to, int steps);

    // One wheel event, `afterMs` after the previous one.
    void wheel (juce::Point<float> position, float deltaX, float deltaY, bool smooth = false, int afterMs = 100);
};

} // namespace testplugin
