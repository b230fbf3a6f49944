// Writes the fuzzer's seed corpus: the blobs getStateInformation gives for a few
// sessions, one file each, into the folder named on the command line.
#include "plugin_support/ParameterAccess.h"
#include "processor/ParameterIds.h"
#include "processor/VireluneProcessor.h"
#include "support/LearnedResults.h"

#include <functional>
#include <iostream>

namespace
{
namespace ids = virelune::ids;

// `make` turns a newly built processor into the state to be saved, and `file` is the blob's name
// without its extension.
struct Session
{
    const char* file;
    std::function<void (VireluneProcessor&)> make;
};
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: virelune_state_corpus <folder>\n";
        return 2;
    }

    // Declared before any processor so that JUCE's message manager exists when the first one is
    // built and goes away after the last one is destroyed.
    const juce::ScopedJuceInitialiser_GUI framework;
    // A relative argument is resolved against the working directory, while an absolute path is
    // taken as it is.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    const Session sessions[] = {
        { "fresh", [] (VireluneProcessor&) {} },
        { "slap", [] (VireluneProcessor& p) { p.loadPreset (4); } },
        { "airy-tweaked-compact",
          [] (VireluneProcessor& p)
          {
              // The preset goes first, because loading it after the single values could replace
              // them.
              p.loadPreset (5);
              testplugin::setValue (p, ids::timing, 31.5f);
              testplugin::setValue (p, ids::eqlow, 440.0f);
              testplugin::setValue (p, ids::take, 9.0f);
              p.setStateProperty ("gfxTab", 2);
              p.setStateProperty ("compact", true);
              p.setStateProperty ("tweakOpen", true);
          } },
        { "learned",
          [] (VireluneProcessor& p)
          {
              p.loadPreset (1);
              p.storeLearned (testlearn::usableResult());
              p.setStateProperty ("gfxTab", 3);
          } },
    };

    for (const auto& session : sessions)
    {
        // A new processor for each session keeps one session's preset, properties or learned
        // result out of the next one's blob.
        VireluneProcessor processor;
        session.make (processor);
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        // An existing blob of the same name is replaced. The first failed write ends the run with
        // 1, leaving the earlier files in place.
        if (! folder.getChildFile (juce::String (session.file) + ".blob").replaceWithData (blob.getData(), blob.getSize()))
            return 1;
    }
    return 0;
}
