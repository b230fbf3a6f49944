#pragma once

#include "processor/VireluneProcessor.h"

#include <atomic>
#include <thread>
#include <vector>

// A host playing a song through the plug-in: a sung line, looped, goes through the
// processor on an audio thread of its own, one block at a time at the pace of a sound
// card, with a play head that runs on from the start of the song. The screens then
// show what they show in a session.
class RealtimeVoice
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    // Prepares the processor (mono in, stereo out) and starts playing.
    explicit RealtimeVoice (VireluneProcessor& processor);
    ~RealtimeVoice();

    // Blocks that came later than their deadline: the audio thread could not keep up.
    int lateBlocks() const noexcept { return late.load(); }

private:
    class PlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override;
        juce::int64 samples = 0; // audio thread only
    };

    void run();

    VireluneProcessor& processor;
    PlayHead playHead;
    std::vector<float> line;
    std::atomic<bool> stopping { false };
    std::atomic<int> late { 0 };
    std::thread thread;
};
