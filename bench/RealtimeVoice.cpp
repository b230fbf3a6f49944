/*
 * Feeds a looped sung line through the processor in blocks, either from a thread paced by a steady
 * clock or on the caller's thread on request. Both ways share the same preparation and the same
 * block step, which also moves the play head on. The processor keeps a pointer to that play head
 * until the destructor clears it.
 */
#include "RealtimeVoice.h"

#include "support/Signals.h"

#include <chrono>

namespace
{
constexpr double lineSeconds = 8.0;

// The next block of the looped line through the processor.
void playBlock (VireluneProcessor& processor, juce::AudioBuffer<float>& buffer, const std::vector<float>& line,
                std::size_t& read, RealtimeVoice::PlayHead& playHead)
{
    juce::MidiBuffer midi;
    auto* input = buffer.getWritePointer (0);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        input[i] = line[read];
        read = (read + 1) % line.size();
    }
    // Processing is in place, so channel 1 still holds the previous block's right output.
    buffer.clear (1, 0, buffer.getNumSamples());
    processor.processBlock (buffer, midi);
    // Advanced only after processing: the processor reads the position of the block's first
    // sample.
    playHead.samples += buffer.getNumSamples();
}
} // namespace

juce::Optional<juce::AudioPlayHead::PositionInfo> RealtimeVoice::PlayHead::getPosition() const
{
    PositionInfo info;
    info.setIsPlaying (true);
    info.setTimeInSamples (samples);
    return info;
}

void prepareForSong (VireluneProcessor& processor, juce::AudioPlayHead& playHead, double sampleRate, int blockSize)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    processor.setBusesLayout (layout);
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

RealtimeVoice::RealtimeVoice (VireluneProcessor& p)
    : processor (p), line (testsignals::sungLine (sampleRate, lineSeconds))
{
    prepareForSong (processor, playHead, sampleRate, blockSize);
    // Started last, since run uses the prepared processor and the members.
    thread = std::thread ([this] { run(); });
}

RealtimeVoice::~RealtimeVoice()
{
    stopping.store (true);
    // The thread must have ended before the play head is detached and the members go.
    thread.join();
    processor.setPlayHead (nullptr);
}

void RealtimeVoice::run()
{
    using Clock = std::chrono::steady_clock;
    // 512 samples at 48 kHz last about 10.67 ms.
    const auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockSize / sampleRate));

    juce::AudioBuffer<float> buffer (2, blockSize);
    std::size_t read = 0;
    auto deadline = Clock::now();

    while (! stopping.load())
    {
        playBlock (processor, buffer, line, read, playHead);

        // A sound card asks for the next block one period later; a block that missed
        // its deadline does not make the next ones come in a burst.
        deadline += period;
        const auto now = Clock::now();
        if (now > deadline)
        {
            late.fetch_add (1);
            deadline = now;
        }
        std::this_thread::sleep_until (deadline);
    }
}

SteppedVoice::SteppedVoice (VireluneProcessor& p)
    : processor (p), line (testsignals::sungLine (RealtimeVoice::sampleRate, lineSeconds))
{
    prepareForSong (processor, playHead, RealtimeVoice::sampleRate, RealtimeVoice::blockSize);
}

SteppedVoice::~SteppedVoice()
{
    processor.setPlayHead (nullptr);
}

void SteppedVoice::play (double seconds)
{
    // Whole blocks only; the rest is carried over. A thirtieth of a second is 1600 samples: three
    // blocks take 1536 and 64 count towards the next call.
    owed += seconds * RealtimeVoice::sampleRate;
    for (; owed >= RealtimeVoice::blockSize; owed -= RealtimeVoice::blockSize)
        playBlock (processor, buffer, line, read, playHead);
}
