/*
 * Hands the plug-in wrapper a new processor, which the wrapper then owns.
 */
#include "processor/VireluneProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VireluneProcessor();
}
