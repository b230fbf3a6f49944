#pragma once

#include "engine/Parameters.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// Turns the captured voice into files: for each picked take, a fresh engine renders
// the doubles faster than real time on the "Virelune export" thread, and the result
// is written as 24-bit stereo WAV. Started from the TAKES screen, which polls the
// status text.
class TakeExporter
{
public:
    enum class Mode : std::int32_t
    {
        mix = 0,
        eachDouble = 1,
        mixAndEach = 2
    };

    struct Job
    {
        virelune::Parameters params {};
        double sampleRate = 48000.0;
        std::vector<float> audio;         // the capture, mono, from TakeCapture::snapshot
        std::int64_t startSample = 0;     // song position of audio[0]
        std::vector<std::int32_t> takes;  // 1 to 12, in the order to write them
        Mode mode = Mode::mix;
        juce::File folder;                // exists when the export starts
    };

    // One file to write.
    struct Item
    {
        int take = 1;
        std::uint32_t voiceMask = virelune::voiceMaskAll;
        juce::String name; // "mix", "double1" or "double2"
    };

    static constexpr int renderBlockSamples = 512;
    static constexpr int writeBlockSamples = 16384;
    static constexpr int streamBufferBytes = 32768;
    static constexpr int leadInSeconds = 600;
    static constexpr int stopWaitMs = 5000;

    // waitMs: how long the destructor, and a start after an export, wait for the
    // export thread before they let it finish on its own (tests shorten it).
    explicit TakeExporter (int waitMs = stopWaitMs);
    ~TakeExporter();

    // The owner's teardown, before the message thread is held for it: cancels a running
    // export and waits for its thread as the destructor does, so that the destructor
    // no longer waits. Nothing may start an export afterwards.
    void endThread();

    // Message thread, once the caller has refused while an export runs and has built
    // the job: returns false, changing nothing, when an export is running by now;
    // otherwise waits for the previous export thread to end, or lets it go. A job at a
    // sample rate the plug-in does not serve then only sets the status to rateRefusal;
    // any other is moved in, the status set to "EXPORT STARTED" and the thread started.
    bool start (Job&& newJob);

    // The status of a job refused for its sample rate.
    static juce::String rateRefusal (double sampleRate);

    // The status line, copied under its lock.
    juce::String getStatus() const;

    // The files of an export, take by take.
    static std::vector<Item> itemsFor (const Job& job);

    // Song positions up to this are written with the silence before them, so the file
    // starts at the start of the song: 600 s, toward zero.
    static std::int64_t leadInLimit (double sampleRate) noexcept;

    // "Virelune_take03_mix", with "_from-XmYYs" when the capture starts after the
    // lead-in limit.
    static juce::String baseNameFor (int take, const juce::String& part, std::int64_t startSample, double sampleRate);

    // The job's parameters as one file renders them: the doubles alone.
    static virelune::Parameters parametersFor (const virelune::Parameters& params, const Item& item) noexcept;

private:
    enum class Outcome
    {
        written,
        failed,
        cancelled
    };

public:
    // Everything the export thread touches. The thread shares it, so that a thread
    // that outlasted its wait and was let go never meets freed memory. The screen reads
    // it through state().
    struct Shared
    {
        Job job;
        std::atomic<bool> running { false };
        std::atomic<bool> cancel { false };
        juce::CriticalSection statusLock;
        juce::String status;

        void setStatus (const juce::String& text);

        // The export thread's work: every file of the job, then the final status.
        void exportJob();
        Outcome writeItem (const Item& item, std::int64_t leadIn, juce::String& fileName);
    };
    Shared& state() const noexcept { return *shared; }

private:
    class Worker;

    // Waits for the worker to end, or lets it go when the wait runs out.
    void endWorker();

    const std::shared_ptr<Shared> shared;
    std::unique_ptr<Worker> worker;
    const int waitMs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TakeExporter)
};
