#include "processor/Presets.h"
#include "processor/StoredInput.h"
#include "processor/VireluneProcessor.h"

#include <algorithm>
#include <cmath>

namespace presets = virelune::presets;

int VireluneProcessor::getNumPrograms()
{
    return presets::numPresets;
}

const juce::String VireluneProcessor::getProgramName (int index)
{
    if (index < 0 || index >= presets::numPresets)
        return {};
    return presets::list[index].name;
}

int VireluneProcessor::presetIndex() const
{
    // Restore already turns a stored "preset" into a number; the check here covers a
    // tree that somebody edited directly.
    const auto stored = virelune::stored::storedNumber (stateProperty ("preset", 0));
    if (! stored || std::isnan (*stored))
        return 0;
    return (int) std::clamp (*stored, 0.0, (double) (presets::numPresets - 1));
}

void VireluneProcessor::loadPreset (int index)
{
    index = std::clamp (index, 0, presets::numPresets - 1);
    const auto change = beginChange();
    setStateProperty ("preset", index);

    // The values come from `index` itself rather than from the property read back, so
    // a program change from another thread cannot mix two presets.
    for (const char* id : presets::scope)
    {
        if (auto* parameter = apvts.getParameter (id))
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (referenceFor (index, id)));
            parameter->endChangeGesture();
        }
    }

    // A VST3 host that changed the program does not hear of the parameter changes made
    // inside its call (the wrapper drops them as echoes); telling it that the program
    // changed makes it read every value again.
    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

float VireluneProcessor::presetReference (const char* id) const
{
    return referenceFor (presetIndex(), id);
}

float VireluneProcessor::referenceFor (int preset, const char* id) const
{
    if (id == nullptr)
        return 0.0f;

    if (presets::inScope (id))
        if (const float* listed = presets::listedValue (preset, id))
            return *listed;

    if (auto* parameter = apvts.getParameter (id))
        return parameter->convertFrom0to1 (parameter->getDefaultValue());
    return 0.0f;
}
