#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <vector>

// Records the dry voice by song position while the host plays and REC is armed.
// The audio thread is the single producer of the chunk queue; the capture thread
// drains it every 15 ms into 65,536-sample blocks under the capture lock. At a sample
// rate the plug-in does not serve it captures nothing. A change of rate starts a new
// generation: chunks queued before it are dropped, so no audio of the old rate is
// ever stored as audio of the new one.
class TakeCapture
{
public:
    static constexpr int chunkSamples = 2048;
    static constexpr int blockSamples = 65536;
    static constexpr int maxSeconds = 900;
    static constexpr int queueSlots = 256;
    static constexpr int periodMs = 15;
    static constexpr int stopWaitMs = 2000;

    struct Chunk
    {
        std::int64_t position = 0;
        std::int32_t count = 0;
        std::uint32_t generation = 0; // the capture's generation when it was queued
        float samples[chunkSamples] {};
    };

    // waitMs: how long the destructor waits for the capture thread before it lets the
    // thread finish on its own (tests shorten it).
    explicit TakeCapture (int waitMs = stopWaitMs);
    ~TakeCapture();

    // The owner's teardown, before the message thread is held for it: disarms, and
    // waits for the capture thread as the destructor does, or lets it go, so that the
    // destructor no longer waits. Nothing may arm the capture afterwards.
    void endThread();

    // Message thread (REC): inverts the arming; the first arming starts the capture
    // thread, which then runs until the capture is destroyed. Returns the new state.
    bool toggleArmed();

    // Whether the capture thread runs, and which thread it is.
    bool isThreadRunning() const;
    juce::Thread::ThreadID getThreadId() const noexcept;

    // Message thread: empties the store; REC and the sample rate stay as they are.
    // Chunks still queued are stored afterwards: they start a new span.
    void clear();

    // Host's thread, while no block runs (prepareToPlay): sets the rate, empties the
    // store and starts a new generation, all under the capture lock, so that a
    // snapshot sees either the old rate with the old audio or the new rate with none.
    // REC stays as it is.
    void changeRate (double rate);

    // Message thread: the captured span as one contiguous run and the rate it was
    // captured at, or false when nothing is captured (the arguments are then
    // untouched). Song positions that were never written read as 0. The run holds at
    // most the last snapshotLimit() samples of the span, so a host that jumped hours
    // ahead cannot make it ask for gigabytes.
    bool snapshot (std::vector<float>& out, std::int64_t& start, double& rate) const;

    // The consumer's turn: stores every queued chunk, as the capture thread does each
    // period. While that thread runs nothing else may (the queue has one consumer).
    void drainQueue();

    // The longest snapshot: 900 s at the capture's rate, or what the running consumer
    // may store when it started at a higher rate.
    std::int64_t snapshotLimit() const noexcept;

    // The number of blocks a consumer started at this rate may create.
    static std::int64_t blockLimitFor (double rate) noexcept;

    // Audio thread: queues one chunk of 1 to chunkSamples samples, or counts a gap
    // when the queue is full; nothing at a rate that is not served. Never locks, never
    // allocates.
    void push (std::int64_t position, const float* mono, int count) noexcept;

    // Whether sampleRate is one the plug-in serves, so that the capture takes samples.
    bool servesRate() const noexcept;

    // Everything the capture thread touches. The thread shares it, so that a thread
    // that outlasted the destructor's wait and was let go never meets freed memory.
    // The audio callback, the screen and LEARN reach it through state(). sampleRate is
    // written through changeRate on the host's thread, read by the consumer, LEARN and
    // the TAKES screen; generation counts the rate changes, and the audio thread stamps
    // each chunk with it.
    struct Store
    {
        Chunk chunks[queueSlots];
        juce::AbstractFifo fifo { queueSlots };
        juce::CriticalSection lock;
        std::map<std::int64_t, std::vector<float>> blocks;
        std::atomic<std::int64_t> firstSample { std::numeric_limits<std::int64_t>::max() };
        std::atomic<std::int64_t> lastSample { -1 };
        std::atomic<std::int64_t> blockCount { 0 };
        std::atomic<bool> full { false };
        std::atomic<std::int32_t> gaps { 0 };
        std::atomic<double> sampleRate { 48000.0 };
        std::atomic<std::uint32_t> generation { 0 };

        // The block limit of the consumer, fixed by the first rate it stores at that
        // the capture serves (the rate when the thread starts, if served); 0 before.
        std::atomic<std::int64_t> blockLimit { 0 };

        bool servesRate() const noexcept;
        void drainQueue();
        void store (const Chunk& chunk);
    };

    Store& state() const noexcept { return *shared; }

    // REC: set on the message thread, read by the audio thread and the screen; the
    // capture thread never looks at it, so it stays here.
    std::atomic<bool> armed { false };

private:
    class Consumer;

    const std::shared_ptr<Store> shared;
    std::unique_ptr<Consumer> consumer;
    const int waitMs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TakeCapture)
};
