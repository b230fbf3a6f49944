/*
 * Finds the built plug-ins and opens them through JUCE's format manager. A VST3 is looked up by
 * its path under the build's artefact folder, an LV2 by its URI, which the host resolves through
 * its search folders. An Lv2Home should therefore be alive before loadBuilt is asked for "LV2". It
 * changes the environment of the whole process until it is destroyed.
 */
#include "BuiltPlugins.h"

#include <cstdlib>

namespace testhost
{

juce::File artefacts()
{
    return juce::File (VIRELUNE_ARTEFACTS);
}

Lv2Home::Lv2Home()
    : home (juce::File::createTempFile ("home")),
      previous (std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : ""),
      previousConfig (std::getenv ("XDG_CONFIG_HOME") != nullptr ? std::getenv ("XDG_CONFIG_HOME") : "")
{
    // createTempFile only picks an unused name, so this call makes the temporary home along with
    // its .lv2 folder.
    bundles().createDirectory();
    artefacts().getChildFile ("LV2/Virelune.lv2").createSymbolicLink (bundles().getChildFile ("Virelune.lv2"), true);
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", configHome().getFullPathName().toRawUTF8(), 1);
}

Lv2Home::~Lv2Home()
{
    setenv ("HOME", previous.toRawUTF8(), 1);
    // An empty string stands for a variable that was not set, so it is removed rather than set to
    // nothing.
    if (previousConfig.isEmpty())
        unsetenv ("XDG_CONFIG_HOME");
    else
        setenv ("XDG_CONFIG_HOME", previousConfig.toRawUTF8(), 1);
    // Symbolic links are not followed here, so the link to the bundle goes and the built bundle
    // stays.
    home.deleteRecursively();
}

std::unique_ptr<juce::AudioPluginInstance> loadBuilt (const juce::String& format, double rate, int blockSize,
                                                      juce::String& error)
{
    error.clear();
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    const auto identifier = format == "VST3" ? artefacts().getChildFile ("VST3/Virelune.vst3").getFullPathName()
                                             : juce::String (VIRELUNE_LV2_URI);

    for (auto* candidate : formats.getFormats())
    {
        if (candidate->getName() != format)
            continue;

        juce::OwnedArray<juce::PluginDescription> found;
        candidate->findAllTypesForFile (found, identifier);
        if (found.isEmpty())
        {
            error = "no " + format + " plug-in found at " + identifier;
            return nullptr;
        }

        auto instance = formats.createPluginInstance (*found[0], rate, blockSize, error);
        // Callers rely on a null result coming with a reason, so one is filled in if the host gave
        // none.
        if (instance == nullptr && error.isEmpty())
            error = "the host gave no instance and no reason";
        return instance;
    }
    error = "no plug-in format named " + format;
    return nullptr;
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    // Names are compared exactly, case included, and the first match wins. The plug-in owns the
    // parameter returned.
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}

} // namespace testhost
