#include "processor/VireluneProcessor.h"

#include "editor/VireluneEditor.h"
#include "learn/LearnThread.h"

#include <cmath>

namespace
{
// The parameter state starts its timer before it has filled its tables. A host may
// build the plug-in on a thread of its own, so the message thread is parked before the
// parameter state is made, and the timer's first tick sees the finished tables.
juce::AudioProcessor& holdingFirst (MessageThreadHold& hold, juce::AudioProcessor& processor)
{
    hold.acquire();
    return processor;
}
} // namespace

VireluneProcessor::VireluneProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::mono(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (holdingFirst (lifetimeHold, *this), nullptr, "VIRELUNE", createLayout()),
      learnShared (std::make_shared<LearnShared> (*this)),
      learnProgress (learnShared->progress)
{
    bindParameterHandles();
    lifetimeHold.release();
}

VireluneProcessor::~VireluneProcessor()
{
    // A host may delete the plug-in from any of its threads while the message thread
    // runs the parameter state's timer, LEARN's watch or its hand-over. With that thread
    // parked until the last member is gone (the hold is the first member, so it lets go
    // last), none of them can be half-way through when their members go.
    lifetimeHold.acquire();
    learnWatch.stopTimer();
    cancelPendingUpdate();
    stopLearn(); // idle, progress 0, the worker cancelled and waited for, or let go
    learnShared->forgetOwner(); // a worker let go of never reaches this processor again
    cancelPendingUpdate(); // one the worker may have posted before it saw its flag

    // The members end the rest in reverse order of declaration: the engine, then the
    // exporter (cancelled, its thread waited for), then the capture thread, then the
    // parameter state. Neither thread touches the processor, and one that outlasts its
    // wait is let go with the state it shares, never killed.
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
    if (std::abs (sampleRate - capture.sampleRate.load()) > 0.5 || ! virelune::servesSampleRate (sampleRate))
        capture.changeRate (sampleRate);

    setLatencySamples (doubler.latencySamples());

    const int size = std::max (1, samplesPerBlock);
    if (scratch.getNumChannels() != 2 || scratch.getNumSamples() != size)
        scratch.setSize (2, size, false, false, true);

    standaloneClock = 0;
}
