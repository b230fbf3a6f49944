#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>

// Whether the message thread is running its messages at all. A host that shows the
// plug-in's window may run the plug-in's messages on its own UI thread (a VST3's run
// loop, an LV2 UI's idle calls), and that thread may wait for the very call a host's
// other thread is making: then nothing parks the message thread, however long one
// waits. A timer beats on the message thread; when no beat came for a while, that
// thread is not answering now (not dispatched, or blocked), and a host's call does
// not wait for it. One pulse serves every instance in the process.
class MessageThreadPulse : private juce::Timer
{
public:
    static constexpr int beatMs = 50;
    static constexpr int quietMs = 250; // five beats missed: nobody runs the message thread now

    MessageThreadPulse();
    ~MessageThreadPulse() override;

    // True when the message thread has run no beat for quietMs.
    bool isQuiet() const noexcept;

private:
    void timerCallback() override;

    static std::int64_t nowMs() noexcept;

    std::atomic<std::int64_t> lastBeat { nowMs() }; // counted as a beat, so a new pulse is not quiet at once
};
