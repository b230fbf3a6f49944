#pragma once

#include "engine/Doubler.h"
#include "learn/LearnResult.h"
#include "processor/HandedHostCalls.h"
#include "processor/MessageThreadHold.h"
#include "processor/MessageThreadPulse.h"
#include "processor/ParameterIds.h"
#include "processor/StateChanges.h"
#include "engine/Parameters.h"
#include "takes/TakeCapture.h"
#include "takes/TakeExporter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

enum class LearnState : int
{
    idle = 0,
    listening = 1,
    analysing = 2
};

// The object the host talks to. Owns the parameters, the engine, the capture, the
// exporter and LEARN. See ThreadContract.h for which thread calls what.
class VireluneProcessor : public juce::AudioProcessor,
                          private juce::AsyncUpdater
{
    // Declared first so that they go last. The hold parks the message thread while a
    // host's thread builds or deletes the processor (see the constructor and the
    // destructor); the locks outlive every member that takes them.
    MessageThreadHold lifetimeHold;
    juce::CriticalSection hostCallLock; // one host call that changes the state at a time
    juce::CriticalSection stateLock;    // state calls against edits of the tree's properties and "Learned"
    StateChanges stateChanges;          // what a save sees while a change of several steps runs
    juce::SharedResourcePointer<MessageThreadPulse> pulse; // whether the message thread answers now

public:
    class LearnThread;
    struct LearnShared;

    VireluneProcessor();
    ~VireluneProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
    virelune::Parameters readParameters (bool bypassed) const noexcept;

    // What the host asks of the plug-in. Only 32-bit float blocks are processed; the 64-bit
    // entry points keep JUCE's own behaviour.
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    const juce::String getName() const override { return "Virelune"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { run (buffer, false); }
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { run (buffer, true); }
    double getTailLengthSeconds() const override { return 0.14; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    void reset() override { resetRequested.store (true); }
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Factory presets.
    int presetIndex() const;
    void loadPreset (int index);
    float presetReference (const char* id) const;

    // The learned result in the state tree.
    juce::ValueTree resultToTree (const virelune::learn::Result& result) const;
    std::shared_ptr<const virelune::learn::Result> treeToResult (const juce::ValueTree& tree) const;

    // The state tree's own properties and its "Learned" child. A host may save or
    // restore the state on a thread of its own, so every other reader and writer of
    // them goes through these calls, which serialise with it (see ThreadContract.h).
    juce::var stateProperty (const juce::Identifier& name, const juce::var& fallback = {}) const;
    void setStateProperty (const juce::Identifier& name, const juce::var& value);
    void storeLearned (const virelune::learn::Result& result); // replaces any earlier "Learned"

    // LEARN, message thread. What a press of the LEARN button does: cancel the one in
    // progress, or begin a new one (analysing the TAKES capture straight away if it is
    // longer than 4 s, otherwise recording "learnsec" of live input). True means a new
    // one began, which is when the window switches to its LEARN screen (not in
    // COMPACT); a cancel gives false and leaves the screen alone.
    bool startOrStopLearn();
    // Restores Harmonics, S, Dynamics and the breath to what LEARN found, or, with no
    // result to go back to, to 25 %, 0 dB, 1.5 dB and 0.03; one gesture per parameter.
    void applyLearned();

    // LEARN: the message-thread side of a live recording watches for its end, so the
    // audio thread never posts a message. Started by every live recording.
    void watchLearnRecording();

    juce::CriticalSection resultLock;
    juce::AudioProcessorValueTreeState apvts;
    TakeCapture capture;
    TakeExporter exporter;
    std::atomic<std::int32_t> markedTakes { 0 };
    std::unique_ptr<LearnThread> learnThread;
    std::atomic<int> learnState { (int) LearnState::idle };
    // What LEARN's worker touches of the processor lives here, shared with the worker,
    // which may have to be left to finish after the processor is gone (LearnThread.h).
    const std::shared_ptr<LearnShared> learnShared;
    std::atomic<float>& learnProgress; // the recording's, then the analysis's progress
    std::vector<float> learnBuffer;
    std::atomic<std::uint64_t> learnWritePos { 0 };
    std::uint64_t learnTarget = 0;
    std::atomic<float> learnedBreath { 0.03f };
    std::shared_ptr<const virelune::learn::Result> learnedResult;
    std::shared_ptr<const virelune::learn::Result> failedResult;
    std::shared_ptr<const virelune::learn::Result> pendingResult;
    virelune::Doubler doubler;
    juce::AudioBuffer<float> scratch;
    std::atomic<bool> resetRequested { false };

private:
    // The raw value of one parameter, found once at construction so that the audio
    // thread never looks a parameter up by its ID.
    struct ParameterHandle
    {
        std::atomic<float>* value = nullptr;
        float fallback = 0.0f; // the default, used when the host hands over a non-finite value

        float load() const noexcept;
    };

    struct ParameterHandles
    {
        ParameterHandle voices, timing, pitch, formant, scoop, dynamics, tone, looseness, take, width;
        ParameterHandle stereo, original, doubles, harmonics, input, output, mix, eqlow, eqhigh, eqgain;
        ParameterHandle lowcut, highcut, res, drive, drivetype, lead, bypass, mic1, mic2, micdistance;
        ParameterHandle micdrive, sourcemic, sib, panlaw, pairmode, pos1, pos2, monocheck;
    };

    struct LearnWatch : juce::Timer
    {
        explicit LearnWatch (VireluneProcessor& p) : owner (p) {}
        void timerCallback() override;
        VireluneProcessor& owner;
    };

    void run (juce::AudioBuffer<float>& buffer, bool bypassed);
    void processSlice (juce::AudioBuffer<float>& buffer, int offset, int count, long long position);
    void feedCapture (const float* left, const float* right, int count, long long position) noexcept;
    void feedLearnRecording (const float* left, const float* right, int count) noexcept;
    long long songPosition (int numSamples) noexcept;
    void bindParameterHandles();
    void handleAsyncUpdate() override;
    float referenceFor (int preset, const char* id) const;
    juce::ValueTree restoredState (const juce::XmlElement& root) const;
    void restoreState (const void* data, int sizeInBytes);

    // Host calls against the message thread (HostCalls.cpp).
    StateChanges::Scope beginChange(); // for the scope of a change of several steps
    void restoreFromHost (const void* data, int sizeInBytes);
    juce::ValueTree copyOfState();
    juce::ValueTree wholeState();
    juce::ValueTree withProgram (const juce::ValueTree& state, int index) const;
    bool holdMessageThread (MessageThreadHold& hold) const;
    void holdForLifetime(); // construction and destruction
    juce::AudioProcessor& parkedFirst();
    void handToMessageThread (HandedHostCalls::Call call);
    void carryOut (const HandedHostCalls::Call& call);

    // LEARN (LearnControl.cpp, LearnHandOver.cpp).
    bool startLearn();
    void failLearnStart (const char* message); // a start that failed: the message is what LEARN shows
    void stopLearn();
    void startLearnWorker (std::vector<float> audio, double sampleRate);
    void endLearnWorker(); // asks the worker to end and waits for it, or lets it go
    void endLearnWorker (std::unique_ptr<LearnThread>& worker) const;
    std::unique_ptr<LearnThread> detachLearn();
    void takeLearnResult();
    void keepLearnResult (const std::shared_ptr<const virelune::learn::Result>& result, std::uint64_t generation);
    void setLearnedValues (float harmonics, float sib, float dynamics, float breath);
    void waitForLearnRecordingBlock() const noexcept;
    void recordLearn (const float* left, const float* right, int count) noexcept;

    ParameterHandles handles;
    LearnWatch learnWatch { *this };
    // Advanced by every LEARN start and every state restore: a result is kept only when
    // it belongs to the generation that is still current, so neither a newer LEARN nor
    // a restored song is overwritten by an older analysis. learnGenerationStarted is the
    // generation of the last LEARN started (message thread only); pendingGeneration
    // that of pendingResult (under resultLock).
    std::atomic<std::uint64_t> learnGeneration { 0 };
    std::uint64_t learnGenerationStarted = 0;
    std::uint64_t pendingGeneration = 0;
    // Raised by the audio thread around its writes to a live recording, so that a new
    // LEARN can wait for a block that saw "listening" before a STOP to leave it.
    std::atomic<bool> learnRecording { false };
    long long standaloneClock = 0;
    // The rate of the last prepareToPlay, for the message thread (LEARN), which must not
    // read the framework's plain copy that a host's thread writes.
    std::atomic<double> preparedRate { 0.0 };
    // Declared last, so that it goes first: what it carries out uses the members above.
    HandedHostCalls handedCalls { [this] (const HandedHostCalls::Call& call) { carryOut (call); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VireluneProcessor)
};
