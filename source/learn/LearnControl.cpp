#include "learn/LearnThread.h"
#include "learn/analysis/Analysis.h"
#include "processor/ParameterIds.h"
#include "processor/WorkerStop.h"

#include "engine/SampleRates.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <thread>

namespace
{
// The samples of `seconds` at `rate` (one that is served), truncated.
std::uint64_t samplesIn (double seconds, double rate) noexcept
{
    return (std::uint64_t) (seconds * rate);
}
} // namespace

bool VireluneProcessor::startOrStopLearn()
{
    if ((LearnState) learnState.load() != LearnState::idle)
    {
        stopLearn();
        return false;
    }
    return startLearn();
}

// Returns true: a press that starts LEARN always asks the window for the LEARN screen,
// also when the start failed for lack of memory, so that the screen shows why.
bool VireluneProcessor::startLearn()
{
    static constexpr double secs[] = { 10.0, 20.0, 30.0, 60.0 };

    if ((LearnState) learnState.load() != LearnState::idle)
        return true;

    {
        const juce::ScopedLock guard (resultLock);
        failedResult = nullptr;
    }

    learnGenerationStarted = learnGeneration.fetch_add (1) + 1;
    learnWatch.stopTimer();
    const double rate = preparedRate.load();

    // At a rate the plug-in does not serve there is nothing to record or analyse:
    // the start fails at once, and the LEARN screen says why.
    if (! virelune::servesSampleRate (rate))
    {
        failLearnStart (virelune::learn::messages::rateNotServed);
        return true;
    }

    // Analyse the TAKES capture at once when it holds more than 4 s (counted at the
    // processor's rate), at the capture's own rate.
    {
        std::vector<float> captured;
        std::int64_t start = 0;
        double capturedRate = 0.0;
        if (capture.snapshot (captured, start, capturedRate) && (std::uint64_t) captured.size() > samplesIn (4.0, rate))
        {
            learnState.store ((int) LearnState::analysing);
            learnProgress.store (0.0f);
            startLearnWorker (std::move (captured), capturedRate);
            return true;
        }
    }

    // Otherwise record live. A block that saw "listening" before a STOP may still be
    // writing: wait for it to leave, so that neither the buffer, the target nor the
    // write position changes under it. The buffer is sized once for the longest
    // recording at this rate and then kept, never shrunk.
    const float raw = apvts.getRawParameterValue (virelune::ids::learnsec)->load();
    const int choice = std::isfinite (raw) ? (int) std::clamp (raw, 0.0f, 3.0f) : 1;
    const auto longest = (std::size_t) samplesIn (secs[3], rate);

    waitForLearnRecordingBlock();
    if (learnBuffer.size() < longest)
    {
        try
        {
            std::vector<float> (longest, 0.0f).swap (learnBuffer);
        }
        catch (const std::bad_alloc&)
        {
            failLearnStart (virelune::learn::messages::outOfMemory);
            return true;
        }
    }

    learnTarget = samplesIn (secs[choice], rate);
    learnWritePos.store (0);
    learnProgress.store (0.0f);
    learnState.store ((int) LearnState::listening); // publishes the target to the audio thread
    watchLearnRecording();
    return true;
}

void VireluneProcessor::failLearnStart (const char* message)
{
    auto failed = std::make_shared<virelune::learn::Result>();
    failed->message = message;
    const juce::ScopedLock guard (resultLock);
    failedResult = std::move (failed);
}

void VireluneProcessor::stopLearn()
{
    learnState.store ((int) LearnState::idle);
    // A block that saw the recording still on finishes its slice first: after it, no
    // block writes, and the position and progress stay where the STOP leaves them.
    waitForLearnRecordingBlock();
    learnProgress.store (0.0f);
    learnWatch.stopTimer();

    endLearnWorker(); // the worker answers its flag within a render block
    learnProgress.store (0.0f); // the worker may have stored a stage before it saw the flag
}

void VireluneProcessor::endLearnWorker()
{
    endLearnWorker (learnThread);
}

void VireluneProcessor::endLearnWorker (std::unique_ptr<LearnThread>& worker) const
{
    if (worker == nullptr)
        return;
    worker->cancel.store (true);
    if (! workers::askToEndAndWait (*worker, learnShared->stopWaitMs))
        workers::letGo (worker); // it owns its recording and shares learnShared
    worker.reset();
}

// The audio thread raises learnRecording only for the few microseconds it copies one
// slice into the recording, so this wait is short; the audio thread itself never waits.
void VireluneProcessor::waitForLearnRecordingBlock() const noexcept
{
    while (learnRecording.load())
        std::this_thread::yield();
}

void VireluneProcessor::applyLearned()
{
    const auto change = beginChange();
    float harmonics = 25.0f, sib = 0.0f, dynamics = 1.5f, breath = 0.03f;
    {
        const juce::ScopedLock guard (resultLock);
        if (learnedResult != nullptr)
        {
            harmonics = learnedResult->sHarm;
            sib = learnedResult->sSib;
            dynamics = learnedResult->sDyn;
            breath = learnedResult->sBreath;
        }
    }
    setLearnedValues (harmonics, sib, dynamics, breath);
}

// The advised pitch variation is only shown, never set.
void VireluneProcessor::setLearnedValues (float harmonics, float sib, float dynamics, float breath)
{
    const std::pair<const char*, float> values[] = {
        { virelune::ids::harmonics, harmonics },
        { virelune::ids::sib, sib },
        { virelune::ids::dynamics, dynamics },
    };
    for (const auto& [id, value] : values)
    {
        if (auto* parameter = apvts.getParameter (id))
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
            parameter->endChangeGesture();
        }
    }
    learnedBreath.store (breath);
}
