#include "processor/VireluneProcessor.h"

// Placeholder bodies until the factory presets are in: one unnamed program.
int VireluneProcessor::getNumPrograms() { return 1; }
int VireluneProcessor::getCurrentProgram() { return 0; }
void VireluneProcessor::setCurrentProgram (int) {}
const juce::String VireluneProcessor::getProgramName (int) { return {}; }
int VireluneProcessor::presetIndex() const { return 0; }
void VireluneProcessor::loadPreset (int) {}
float VireluneProcessor::presetReference (const char*) const { return 0.0f; }
