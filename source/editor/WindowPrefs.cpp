#include "editor/WindowPrefs.h"

#include "editor/EditorLayout.h"
#include "processor/StoredInput.h"

#include <cmath>

namespace windowprefs
{

namespace
{
namespace stored = virelune::stored;

constexpr const char* scaleKey = "scale";
constexpr const char* fitKey = "fit";
constexpr const char* compactKey = "compact";

juce::PropertiesFile openFile()
{
    return juce::PropertiesFile (prefsFile(), prefsOptions());
}

// The file's values are text; a value of another form (a key without a value, a word
// where a number belongs) reads as missing.
juce::var storedValue (const juce::PropertiesFile& file, const char* key)
{
    return file.containsKey (key) ? juce::var (file.getValue (key)) : juce::var();
}
} // namespace

juce::PropertiesFile::Options prefsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Virelune";
    options.filenameSuffix = ".settings";
    options.folderName = "Korvane Studio";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = 0; // every change is written at once
    options.processLock = nullptr;
    return options;
}

juce::File prefsFile()
{
    const auto options = prefsOptions();
   #if JUCE_LINUX || JUCE_BSD
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto base = juce::File::isAbsolutePath (configHome) ? juce::File (configHome)
                                                               : juce::File ("~").getChildFile (".config");
    return base.getChildFile (options.folderName).getChildFile (options.applicationName + options.filenameSuffix);
   #else
    return options.getDefaultFile();
   #endif
}

UiPrefs loadPrefs()
{
    const auto file = openFile();
    UiPrefs prefs;

    // Outside input: a scale the window could not be shown at never makes an
    // invisible or gigantic window.
    const auto scale = stored::storedNumber (storedValue (file, scaleKey));
    if (scale && *scale >= editorlayout::smallestScale && *scale <= editorlayout::largestScale)
    {
        prefs.scale = *scale;
        prefs.scaleStored = true;
    }
    prefs.fit = stored::storedFlag (storedValue (file, fitKey)).value_or (prefs.fit);
    prefs.compact = stored::storedFlag (storedValue (file, compactKey)).value_or (prefs.compact);
    return prefs;
}

void savePrefs (const UiPrefs& prefs)
{
    auto file = openFile();
    // With no saving delay each change is written as it is set; a save that failed is
    // tried once more here, and otherwise by the next call.
    file.setValue (scaleKey, prefs.scale);
    file.setValue (fitKey, prefs.fit);
    file.setValue (compactKey, prefs.compact);
    file.saveIfNeeded();
}

void saveResizedScale (double scale)
{
    const auto stored = loadPrefs();
    if (stored.fit || ! stored.scaleStored || stored.scale != scale)
        savePrefs ({ scale, false, stored.compact });
}

} // namespace windowprefs
