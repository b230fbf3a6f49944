#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The plug-ins this build made, loaded through the framework's own hosting as a
// DAW loads them.
namespace testhost
{

juce::File artefacts();

// JUCE's LV2 hosting only searches ~/.lv2 and the system folders: while one of these
// lives, HOME is a temporary folder whose .lv2 holds the built bundle. XDG_CONFIG_HOME
// points into it too, so the plug-in reads and writes no settings of the user's.
class Lv2Home
{
public:
    Lv2Home();
    ~Lv2Home();
    Lv2Home (const Lv2Home&) = delete;
    Lv2Home& operator= (const Lv2Home&) = delete;

    juce::File bundles() const { return home.getChildFile (".lv2"); }
    juce::File configHome() const { return home.getChildFile (".config"); }

private:
    juce::File home;
    juce::String previous, previousConfig;
};

// An instance of the built plug-in in the format "VST3" or "LV2", or null. `error`
// is empty after a load that worked, and otherwise says why it failed (for a plug-in
// that would not start, in the host's own words).
std::unique_ptr<juce::AudioPluginInstance> loadBuilt (const juce::String& format, double rate, int blockSize,
                                                      juce::String& error);

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name);

} // namespace testhost
