#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The window's scale (or FIT SCREEN) belongs to the user and the machine, not to a
// song, so it lives in a small preferences file in the user's config folder rather
// than in the host's project. Every call opens the file afresh and lets it go at the
// end, so that two windows of the plug-in, in any two projects, always see each
// other's last save. Message thread only.
namespace windowprefs
{

struct UiPrefs
{
    double scale = 1.0;   // "scale": window width / 1600
    bool fit = true;      // "fit": FIT SCREEN was chosen
    bool compact = false; // "compact": kept as found; COMPACT itself lives in the plug-in state

    // The file held a scale the window can be shown at. Anything else (missing, not a
    // number, zero, negative, gigantic) reads as the default and counts as different
    // from every scale to save.
    bool scaleStored = false;
};

juce::PropertiesFile::Options prefsOptions();

// Where the file lives: the framework's place for these options, except on Linux,
// where settings belong under $XDG_CONFIG_HOME (~/.config when that is unset or not an
// absolute path) rather than in a visible folder of the home directory.
juce::File prefsFile();

// The three values, each its default when the file, the key or a usable value is missing.
UiPrefs loadPrefs();

// Sets "scale", "fit" and "compact", in this order, and makes sure they are on disk.
void savePrefs (const UiPrefs& prefs);

// The scale left by a resize that the window did not make itself: written with FIT
// SCREEN off and the stored "compact" kept, unless the file already says exactly that.
void saveResizedScale (double scale);

} // namespace windowprefs
