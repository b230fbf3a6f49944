#pragma once

#include "processor/VireluneProcessor.h"

#include <atomic>
#include <thread>
#include <vector>

// Prepares the processor as a host does for the song (mono in, stereo out, 48 kHz, blocks
// of `blockSize`) with `playHead` as its play head.
void prepareForSong (VireluneProcessor& processor, juce::AudioPlayHead& playHead, double sampleRate, int blockSize);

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

    // A play head that runs on from the start of the song.
    class PlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override;
        juce::int64 samples = 0; // the thread that plays only
    };

private:

    void run();

    VireluneProcessor& processor;
    PlayHead playHead;
    std::vector<float> line;
    std::atomic<bool> stopping { false };
    std::atomic<int> late { 0 };
    std::thread thread;
};

// The same song played on the calling thread, a stretch at a time: what the screens
// receive between two of their ticks, without a thread or a clock.
class SteppedVoice
{
public:
    explicit SteppedVoice (VireluneProcessor& processor);
    ~SteppedVoice();

    // Processes the next `seconds` of the song (whole blocks).
    void play (double seconds);

private:
    VireluneProcessor& processor;
    RealtimeVoice::PlayHead playHead;
    std::vector<float> line;
    std::size_t read = 0;
    juce::AudioBuffer<float> buffer { 2, RealtimeVoice::blockSize };
    double owed = 0.0; // samples asked for and not yet played
};
