#include "processor/VireluneProcessor.h"

#include "engine/HalfSum.h"

#include <algorithm>
#include <cmath>

long long VireluneProcessor::songPosition (int numSamples) noexcept
{
    // A position beyond what the engine follows counts as none: the capture and LEARN
    // take nothing from such a song, and no position plus an offset can overflow.
    if (auto* head = getPlayHead())
        if (const auto info = head->getPosition())
            if (info->getIsPlaying())
                if (const auto samples = info->getTimeInSamples())
                    return *samples <= virelune::Doubler::songPositionLimit ? *samples : -1;

    // The stand-alone app has no song: its audio stream counts as one playing from
    // its start, so the features that need a song position work there too.
    if (wrapperType == wrapperType_Standalone)
    {
        const auto position = standaloneClock;
        standaloneClock += numSamples;
        return position;
    }

    return -1;
}

void VireluneProcessor::run (juce::AudioBuffer<float>& buffer, bool bypassed)
{
    const juce::ScopedNoDenormals noDenormals;

    if (getTotalNumOutputChannels() == 0 || buffer.getNumChannels() == 0)
        return;

    const int n = buffer.getNumSamples();
    const long long position = songPosition (n);

    doubler.setParameters (readParameters (bypassed));

    if (resetRequested.exchange (false))
        doubler.reset (position >= 0 ? position : doubler.position.load());

    const int sliceSize = scratch.getNumSamples();
    if (sliceSize == 0)
    {
        buffer.clear(); // not prepared: a host error, answered with silence
        return;
    }

    // A block longer than the prepared size is served in slices, so the audio thread
    // never grows the scratch buffer. The slices carry consecutive song positions.
    int offset = 0;
    do
    {
        const int count = std::min (sliceSize, n - offset);
        processSlice (buffer, offset, count, position >= 0 ? position + offset : -1);
        offset += count;
    } while (offset < n);
}

void VireluneProcessor::processSlice (juce::AudioBuffer<float>& buffer, int offset, int count, long long position)
{
    // Only the channels the buffer holds are memory the host handed over: a host that
    // passes fewer than the layout names (an output it left unconnected) must never
    // see a write through a pointer the buffer does not have.
    const int bufferChannels = buffer.getNumChannels();
    const int inputChannels = std::min (getTotalNumInputChannels(), bufferChannels);
    const int outputChannels = std::min (getTotalNumOutputChannels(), bufferChannels);
    const int copied = inputChannels >= 2 ? 2 : 1;

    for (int k = 0; k < copied; ++k)
    {
        float* dest = scratch.getWritePointer (k);
        if (buffer.hasBeenCleared() || k >= inputChannels)
            std::fill (dest, dest + count, 0.0f);
        else
            std::copy_n (buffer.getReadPointer (k) + offset, count, dest);

        for (int i = 0; i < count; ++i)
            if (! std::isfinite (dest[i]))
                dest[i] = 0.0f;
    }

    const float* left = scratch.getReadPointer (0);
    const float* right = scratch.getReadPointer (inputChannels >= 2 ? 1 : 0);

    if (position >= 0)
    {
        feedCapture (left, right, count, position);
        feedLearnRecording (left, right, count);
    }

    const float* inputs[2] { left, right };
    float* outputs[2] { buffer.getWritePointer (0) + offset,
                        buffer.getWritePointer (outputChannels == 1 ? 0 : 1) + offset };
    doubler.process (inputs, copied, outputs, std::min (outputChannels, 2), count, position);
}

void VireluneProcessor::feedCapture (const float* left, const float* right, int count, long long position) noexcept
{
    if (! capture.armed.load())
        return;

    float mono[TakeCapture::chunkSamples];
    for (int offset = 0; offset < count; offset += TakeCapture::chunkSamples)
    {
        const int chunk = std::min (TakeCapture::chunkSamples, count - offset);
        for (int i = 0; i < chunk; ++i)
            mono[i] = virelune::halfSum (left[offset + i], right[offset + i]);

        if (capture.armed.load() && ! capture.state().full.load())
            capture.push (position + offset, mono, chunk);
    }
}

void VireluneProcessor::feedLearnRecording (const float* left, const float* right, int count) noexcept
{
    if ((LearnState) learnState.load() != LearnState::listening)
        return;

    // The flag goes up before the state is read again: a new LEARN, which stores its
    // target and write position only after it saw the flag down with the state idle,
    // can then never meet a block that is still writing for the one before.
    learnRecording.store (true);
    if ((LearnState) learnState.load() == LearnState::listening)
        recordLearn (left, right, count);
    learnRecording.store (false);
}

void VireluneProcessor::recordLearn (const float* left, const float* right, int count) noexcept
{
    const auto w = learnWritePos.load();
    const auto target = learnTarget;
    // The buffer holds the longest recording and keeps its size while a block may
    // write; the bound only guards a target that a host's odd rate made larger.
    const auto limit = std::min<std::uint64_t> (target, learnBuffer.size());

    std::uint64_t written = 0;
    while (written < (std::uint64_t) count && w + written < limit)
    {
        learnBuffer[(std::size_t) (w + written)] = virelune::halfSum (left[written], right[written]);
        ++written;
    }

    const auto reached = w + written;
    learnWritePos.store (reached);
    learnProgress.store ((float) reached / (float) std::max<std::uint64_t> (target, 1));

    // The end takes no lock and posts nothing: the message thread's watch sees the
    // state change. A STOP in between makes the exchange fail.
    if (reached >= target || reached >= limit)
    {
        auto expected = (int) LearnState::listening;
        learnState.compare_exchange_strong (expected, (int) LearnState::analysing);
    }
}
