#include "processor/VireluneProcessor.h"

// Placeholder bodies until the learned result is kept in the state.
juce::ValueTree VireluneProcessor::resultToTree (const virelune::learn::Result&) const
{
    return juce::ValueTree ("Learned");
}

std::shared_ptr<const virelune::learn::Result> VireluneProcessor::treeToResult (const juce::ValueTree&) const
{
    return {};
}
