// libFuzzer entry: every input is a blob that a host hands back as the stored state.
// Besides not crashing, hanging or leaking, a restore must leave a state that saves
// into a blob the plug-in itself accepts again, with its readers' values in range.
#include "processor/StoredInput.h"
#include "processor/VireluneProcessor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace
{
void require (bool condition)
{
    if (! condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Parameter state and capture thread want the framework's message manager. It is
    // never shut down: at exit the framework's own statics may already be gone.
    static const auto* framework = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (framework);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    VireluneProcessor processor;
    processor.setStateInformation (data, (int) size);

    require (processor.getCurrentProgram() >= 0 && processor.getCurrentProgram() < processor.getNumPrograms());
    const float breath = processor.learnedBreath.load();
    require (breath >= 0.0f && breath <= 0.06f);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    require (virelune::stored::xmlFromStateBlob (saved.getData(), (int) saved.getSize()) != nullptr);

    VireluneProcessor again;
    again.setStateInformation (saved.getData(), (int) saved.getSize());
    require ((again.learnedResult != nullptr) == (processor.learnedResult != nullptr));
    require (again.getCurrentProgram() == processor.getCurrentProgram());
    return 0;
}
