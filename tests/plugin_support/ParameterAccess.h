#pragma once

#include "processor/VireluneProcessor.h"

// A parameter of a processor by its ID, in the units the user sees.
namespace testplugin
{

float valueOf (VireluneProcessor& processor, const char* id);

// As a host's automation sets it, notifying the host.
void setValue (VireluneProcessor& processor, const char* id, float value);

float defaultOf (VireluneProcessor& processor, const char* id);

} // namespace testplugin
