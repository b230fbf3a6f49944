#include "plugin_support/ForcedStopWatch.h"

namespace testplugin
{

ForcedStopWatch::ForcedStopWatch() : previous (juce::Logger::getCurrentLogger())
{
    juce::Logger::setCurrentLogger (this);
}

ForcedStopWatch::~ForcedStopWatch()
{
    juce::Logger::setCurrentLogger (previous);
}

void ForcedStopWatch::logMessage (const juce::String& message)
{
    // The framework's own words (juce_Thread.cpp, stopThread).
    if (message.containsIgnoreCase ("killing thread by force"))
        kills.fetch_add (1);
    juce::Logger::outputDebugString (message); // what the framework prints without a logger
}

} // namespace testplugin
