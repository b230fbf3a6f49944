#include "learn/LearnThread.h"

// The analysis and the hand-over of its result are not in yet: the worker ends at
// once and the hand-over only returns LEARN to idle.
VireluneProcessor::LearnThread::LearnThread (VireluneProcessor& ownerToUse, std::vector<float> audioToAnalyse,
                                             double rate, const virelune::Parameters& snapshot)
    : juce::Thread ("Virelune LEARN"),
      owner (ownerToUse),
      audio (std::move (audioToAnalyse)),
      sampleRate (rate),
      params (snapshot)
{
}

VireluneProcessor::LearnThread::~LearnThread()
{
    cancel.store (true);
    stopThread (20000);
}

void VireluneProcessor::LearnThread::run() {}

// Stand-ins until LEARN is wired: the button does nothing yet.
bool VireluneProcessor::startOrStopLearn() { return false; }

void VireluneProcessor::applyLearned() {}

void VireluneProcessor::watchLearnRecording()
{
    learnWatch.startTimerHz (20);
}

// Polled on the message thread while a live recording runs: the audio thread only
// moves the state from listening to analysing, and this side notices it.
void VireluneProcessor::LearnWatch::timerCallback()
{
    const auto state = (LearnState) owner.learnState.load();
    if (state == LearnState::listening)
        return;

    stopTimer();
    if (state == LearnState::analysing)
        owner.handleAsyncUpdate();
}

void VireluneProcessor::handleAsyncUpdate()
{
    if ((LearnState) learnState.load() == LearnState::analysing && learnThread == nullptr)
        learnState.store ((int) LearnState::idle);
}
