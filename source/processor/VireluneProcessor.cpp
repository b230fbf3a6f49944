#include "processor/VireluneProcessor.h"

#include "editor/VireluneEditor.h"
#include "learn/LearnThread.h"

#include <cmath>

VireluneProcessor::VireluneProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::mono(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (parkedFirst(), nullptr, "VIRELUNE", createLayout()),
      learnShared (std::make_shared<LearnShared> (*this)),
      learnProgress (learnShared->progress)
{
    bindParameterHandles();
    lifetimeHold.release();
}

VireluneProcessor::~VireluneProcessor()
{
    // A host may delete the plug-in from any of its threads while the message thread
    // runs the parameter state's timer, LEARN's watch or its hand-over. The worker threads
    // are ended first, with the message thread held only while LEARN is taken apart, not
    // while anything is waited for (a stalled export would freeze every window).
    holdForLifetime();
    auto learnWorker = detachLearn();
    lifetimeHold.release();
    endLearnWorker (learnWorker);
    exporter.endThread();
    capture.endThread();

    // Then the members go with the message thread parked until the last is gone (the
    // hold is the first member, so it lets go last): no timer, update or hand-over of
    // the processor's can be half-way through when their members go.
    holdForLifetime();
}

// Waits for the message thread even when it does not answer at once: it may be inside
// the parameter state's timer, or a LEARN hand-over, of this very processor, which
// must not lose its members under it. A thread that nobody runs (its host waits for
// this very call) costs the whole wait; see ThreadContract.h.
void VireluneProcessor::holdForLifetime()
{
    lifetimeHold.acquire();
}

// The parameter state starts its timer before it has filled its tables. A host may
// build the plug-in on a thread of its own, so the message thread is parked before the
// parameter state is made, and the timer's first tick sees the finished tables.
juce::AudioProcessor& VireluneProcessor::parkedFirst()
{
    holdForLifetime();
    return *this;
}

// Teardown, with the message thread held: LEARN stops and its worker, cancelled, is
// handed back to be waited for; from here on it never reaches this processor.
std::unique_ptr<VireluneProcessor::LearnThread> VireluneProcessor::detachLearn()
{
    learnWatch.stopTimer();
    learnState.store ((int) LearnState::idle);
    waitForLearnRecordingBlock();
    learnProgress.store (0.0f);
    if (learnThread != nullptr)
        learnThread->cancel.store (true);
    learnShared->forgetOwner();
    cancelPendingUpdate(); // after the last hand-over that could post one
    return std::move (learnThread);
}

juce::AudioProcessorParameter* VireluneProcessor::getBypassParameter() const
{
    // JUCE's LV2 wrapper writes the host's enable port into the bypass parameter on
    // every block, which would undo the plug-in's own BYPASS control. Without a bypass
    // parameter it calls processBlockBypassed instead, so both switches work.
    if (wrapperType == wrapperType_LV2)
        return nullptr;
    return apvts.getParameter (virelune::ids::bypass);
}

juce::AudioProcessorEditor* VireluneProcessor::createEditor()
{
    return new VireluneEditor (*this);
}

bool VireluneProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();
    const auto monoOrStereo = [] (const juce::AudioChannelSet& set)
    { return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo(); };

    if (! monoOrStereo (input) || ! monoOrStereo (output))
        return false;
    return ! (input == juce::AudioChannelSet::stereo() && output == juce::AudioChannelSet::mono());
}

void VireluneProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    preparedRate.store (sampleRate);
    doubler.setParameters (readParameters (false));
    doubler.prepare (sampleRate);

    // At a rate the plug-in does not serve the engine passes the input through with no
    // latency, and the capture holds nothing, not even what it took at a nearby rate.
    if (std::abs (sampleRate - capture.state().sampleRate.load()) > 0.5 || ! virelune::servesSampleRate (sampleRate))
        capture.changeRate (sampleRate);

    setLatencySamples (doubler.latencySamples());

    const int size = std::max (1, samplesPerBlock);
    if (scratch.getNumChannels() != 2 || scratch.getNumSamples() != size)
        scratch.setSize (2, size, false, false, true);

    standaloneClock = 0;
}
