#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace testplugin
{

// Counts, while it lives, the threads that the framework kills by force: when a thread
// is not done within the time that stopThread gives it, stopThread says so in the log
// and kills it. A thread that answers its cancel flag ends long before that on any
// machine, so a count of 0 shows the cancel was honoured, whatever the machine's load.
class ForcedStopWatch final : private juce::Logger
{
public:
    ForcedStopWatch();
    ~ForcedStopWatch() override;

    int killed() const noexcept { return kills.load(); }

private:
    void logMessage (const juce::String& message) override;

    juce::Logger* previous = nullptr;
    std::atomic<int> kills { 0 };
};

} // namespace testplugin
