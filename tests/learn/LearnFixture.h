#pragma once

#include "plugin_support/ProcessorFixture.h"
#include "support/Waiting.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// LEARN driven as a host drives it: the test's own thread is the message thread (it
// presses LEARN and runs the message loop), and a host audio thread feeds blocks.
namespace testlearn
{

// Runs the message loop until `done` holds; false, with a failure naming `what`, when
// the tests' patience runs out first.
[[nodiscard]] bool pumpUntil (const char* what, const std::function<bool()>& done);

// Runs the message loop for `ms`.
void pumpFor (int ms);

// A steady sung voice (196 Hz, a little jitter) that the analysis finds usable.
std::vector<float> steadyVoice (double seconds, double sampleRate);

// A song saved by another instance: Harmonics 70 %, S 9 dB and Dynamics 4.5 dB, no
// learned result.
juce::MemoryBlock songSavedWithOtherKnobs();

// The span the capture holds, in samples (0 when empty).
std::int64_t capturedSamples (const TakeCapture& capture);

// What LEARN is at: its state, the result pointers and the saved "Learned" children.
LearnState stateOf (const VireluneProcessor& processor);
std::shared_ptr<const virelune::learn::Result> learnedOf (VireluneProcessor& processor);
std::shared_ptr<const virelune::learn::Result> failedOf (VireluneProcessor& processor);
std::shared_ptr<const virelune::learn::Result> pendingOf (VireluneProcessor& processor);
int savedLearnedChildren (VireluneProcessor& processor);
// The failed result's message, for a test that expected a usable one.
std::string failureOf (VireluneProcessor& processor);

// Waits, without running the message loop, until the worker has handed a result over.
[[nodiscard]] bool waitForHandOver (VireluneProcessor& processor);

// The change gestures and value changes of each parameter, as the host hears them.
class GestureLog : private juce::AudioProcessorListener
{
public:
    explicit GestureLog (VireluneProcessor& processor);
    ~GestureLog() override;

    struct Counts
    {
        int begins = 0, ends = 0;
        int changesInside = 0, changesOutside = 0; // value changes within a gesture, or not
    };
    Counts of (const char* id) const;
    int totalBegins() const;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;

    VireluneProcessor& processor;
    mutable std::mutex mutex;
    std::vector<Counts> counts;
    std::vector<bool> open;
};

// Harmonics, S and Dynamics hold these values (to the parameters' steps) and the
// breath reaches readParameters; each of the three was set `times` times, each time
// inside a gesture of its own, and no other parameter had a gesture.
void expectLearnedValues (VireluneProcessor& processor, const GestureLog& log, float harmonics, float sib,
                          float dynamics, float breath, int times);

// The host's audio thread: plays `voice` in a loop, one block after another, the play
// head advancing. As fast as it can while LEARN listens; otherwise one block a
// millisecond, so that the analysis has the machine.
class HostAudio
{
public:
    // Runs on the audio thread after every block.
    using Observer = std::function<void (VireluneProcessor&)>;

    HostAudio (testplugin::ProcessorRig& rig, std::vector<float> voice, int blockSize, Observer observer = {});
    ~HostAudio();

    // Ends the thread (a host stops processing before it destroys the plug-in).
    void stop();

    // Samples played with a song position so far.
    long long played() const noexcept { return playedSamples.load(); }

private:
    testplugin::ProcessorRig& rig;
    std::vector<float> voice;
    int blockSize;
    Observer observer;
    std::atomic<bool> stopping { false };
    std::atomic<long long> playedSamples { 0 };
    testwait::Worker worker; // last: it runs on the members above
};

} // namespace testlearn
