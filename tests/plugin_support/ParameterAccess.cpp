/*
 * Reads and sets parameters in their own units. The raw value is already in them, while the
 * default and the value given to the host are normalised to 0 to 1 and converted here. An ID must
 * name an existing parameter.
 */
#include "plugin_support/ParameterAccess.h"

namespace testplugin
{

float valueOf (VireluneProcessor& processor, const char* id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

void setValue (VireluneProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

float defaultOf (VireluneProcessor& processor, const char* id)
{
    auto* parameter = processor.apvts.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getDefaultValue());
}

} // namespace testplugin
