/*
 * Plays audio into a plug-in processor from a worker thread while the test's thread runs the
 * message loop, then reads back what came of it. HostAudio loops a voice through the rig's
 * processor; meanwhile the test calls pumpUntil or pumpFor to dispatch JUCE messages, or
 * waitForHandOver to wait with the messages left queued. The result getters copy a shared pointer
 * under the processor's resultLock, and GestureLog counts parameter callbacks under a mutex of its
 * own. The processor has to outlive both the log and the audio thread, which hold references to it
 * or its rig.
 */
#include "learn/LearnFixture.h"

#include "plugin_support/ParameterAccess.h"
#include "processor/ParameterIds.h"
#include "support/Signals.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <chrono>

namespace juce
{
// The framework's own step of its message loop on Linux (what runDispatchLoop calls),
// reached directly because the plug-in is built without modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace testlearn
{

namespace
{
// With true, an empty queue returns at once instead of blocking, so the deadline is looked at
// again after a sleep of 1 ms. A deadline already reached dispatches nothing.
void dispatchUntil (juce::uint32 deadline)
{
    while (juce::Time::getMillisecondCounter() < deadline)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
}
} // namespace

bool pumpUntil (const char* what, const std::function<bool()>& done)
{
    // The deadline is worked out anew on each call of the step, so each slice of dispatching lasts
    // about 5 ms from the moment it starts.
    return testwait::until (what, done, [] { dispatchUntil (juce::Time::getMillisecondCounter() + 5); });
}

void pumpFor (int ms)
{
    dispatchUntil (juce::Time::getMillisecondCounter() + (juce::uint32) ms);
}

std::vector<float> steadyVoice (double seconds, double sampleRate)
{
    testsignals::GlottalVoice singer;
    singer.sampleRate = sampleRate;
    singer.pitchHz = testsignals::steadyPitch (196.0);
    singer.jitter = 0.004;
    // The length is truncated to whole samples: 0.5 s at 44100 Hz gives 22050.
    return testsignals::glottalVoice (singer, (int) (seconds * sampleRate));
}

juce::MemoryBlock songSavedWithOtherKnobs()
{
    // A rig of its own leaves the processor under test untouched; only the saved bytes outlive
    // this function.
    testplugin::ProcessorRig other;
    other.set (virelune::ids::harmonics, 70.0f);
    other.set (virelune::ids::sib, 9.0f);
    other.set (virelune::ids::dynamics, 4.5f);
    juce::MemoryBlock saved;
    other.processor->getStateInformation (saved);
    return saved;
}

std::int64_t capturedSamples (const TakeCapture& capture)
{
    const auto last = capture.state().lastSample.load();
    // Both ends belong to the span, hence the + 1: first 100 and last 355 make 256 samples. A
    // negative last sample marks an empty capture.
    return last >= 0 ? last - capture.state().firstSample.load() + 1 : 0;
}

LearnState stateOf (const VireluneProcessor& processor)
{
    return (LearnState) processor.learnState.load();
}

std::shared_ptr<const virelune::learn::Result> learnedOf (VireluneProcessor& processor)
{
    // The lock covers only the copy of the pointer. The caller's copy keeps the result alive even
    // if the processor replaces its own afterwards.
    const juce::ScopedLock guard (processor.resultLock);
    return processor.learnedResult;
}

std::shared_ptr<const virelune::learn::Result> failedOf (VireluneProcessor& processor)
{
    const juce::ScopedLock guard (processor.resultLock);
    return processor.failedResult;
}

std::shared_ptr<const virelune::learn::Result> pendingOf (VireluneProcessor& processor)
{
    const juce::ScopedLock guard (processor.resultLock);
    return processor.pendingResult;
}

// Goes through the same save call a host makes, and counts direct children of the root only. An
// unreadable state gives -1, which keeps it apart from a readable one with no "Learned" child, 0.
int savedLearnedChildren (VireluneProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    if (xml == nullptr)
        return -1;
    int count = 0;
    for (const auto* child : xml->getChildWithTagNameIterator ("Learned"))
        count += child != nullptr ? 1 : 0;
    return count;
}

std::string failureOf (VireluneProcessor& processor)
{
    const auto failed = failedOf (processor);
    return failed != nullptr ? failed->message : "no failed result either";
}

// Gives until no step to run, so messages posted during the wait stay queued until the test pumps
// them.
bool waitForHandOver (VireluneProcessor& processor)
{
    return testwait::until ("LEARN's worker to hand its result over",
                            [&] { return pendingOf (processor) != nullptr; });
}

// Both vectors get their full size before the listener is registered, because the callbacks index
// them without a bounds check.
GestureLog::GestureLog (VireluneProcessor& p)
    : processor (p), counts ((std::size_t) p.getParameters().size()), open ((std::size_t) p.getParameters().size())
{
    processor.addListener (this);
}

GestureLog::~GestureLog()
{
    processor.removeListener (this);
}

// The parameter's own index is the one the callbacks receive, so it selects the same slot. The id
// must exist, as the lookup is dereferenced; the counts come back as a copy made under the lock.
GestureLog::Counts GestureLog::of (const char* id) const
{
    const auto index = processor.apvts.getParameter (id)->getParameterIndex();
    const std::lock_guard<std::mutex> lock (mutex);
    return counts[(std::size_t) index];
}

int GestureLog::totalBegins() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    int total = 0;
    for (const auto& c : counts)
        total += c.begins;
    return total;
}

void GestureLog::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float)
{
    const std::lock_guard<std::mutex> lock (mutex);
    // Whether a change counts as inside depends on this parameter's own flag. Begin, change, end
    // gives one begin, one change inside and one end; a further change would then count as
    // outside.
    auto& c = counts[(std::size_t) index];
    (open[(std::size_t) index] ? c.changesInside : c.changesOutside)++;
}

void GestureLog::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    const std::lock_guard<std::mutex> lock (mutex);
    counts[(std::size_t) index].begins++;
    open[(std::size_t) index] = true;
}

void GestureLog::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    const std::lock_guard<std::mutex> lock (mutex);
    counts[(std::size_t) index].ends++;
    open[(std::size_t) index] = false;
}

// The counts run from the log's construction, so `times` is the total since then, not since the
// last call; 0 states that no gesture happened.
void expectLearnedValues (VireluneProcessor& processor, const GestureLog& log, float harmonics, float sib,
                          float dynamics, float breath, int times)
{
    namespace ids = virelune::ids;
    EXPECT_NEAR (testplugin::valueOf (processor, ids::harmonics), harmonics, 0.05f);
    EXPECT_NEAR (testplugin::valueOf (processor, ids::sib), sib, 0.05f);
    EXPECT_NEAR (testplugin::valueOf (processor, ids::dynamics), dynamics, 0.005f);
    // Breath is checked through the parameters the processor reads, and is not among the ids whose
    // gestures are counted below.
    EXPECT_FLOAT_EQ (processor.readParameters (false).breath, breath);
    for (const char* id : { ids::harmonics, ids::sib, ids::dynamics })
    {
        const auto counts = log.of (id);
        EXPECT_EQ (counts.begins, times) << id;
        EXPECT_EQ (counts.ends, times) << id;
        EXPECT_EQ (counts.changesInside, times) << id;
        EXPECT_EQ (counts.changesOutside, 0) << id;
    }
    // The loop has pinned each of the three to `times`, so a matching total leaves no gesture for
    // any other parameter: with `times` 2, the total must be 6.
    EXPECT_EQ (log.totalBegins(), 3 * times) << "Pitch and every other parameter stay as they are";
}

// The thread starts within the initialiser list, so blocks may be playing before the constructor
// returns. The voice must not be empty, since the loop reads voice[at] and takes a remainder by
// its size.
HostAudio::HostAudio (testplugin::ProcessorRig& rigToUse, std::vector<float> voiceToPlay, int block, Observer observe)
    : rig (rigToUse), voice (std::move (voiceToPlay)), blockSize (block), observer (std::move (observe)),
      worker ([this]
        {
            std::vector<float> input ((std::size_t) blockSize);
            std::size_t at = 0;
            while (! stopping.load())
            {
                for (auto& sample : input)
                {
                    sample = voice[at];
                    // The position carries over between blocks, so the loop has no gap: with 1000
                    // samples and blocks of 512, the second block ends with the first 24 samples
                    // and the third starts at index 24.
                    at = (at + 1) % voice.size();
                }
                // Taken before the call, so that the count goes by the play head as it stood when
                // the block was handed in.
                const bool positioned = rig.playHead.present && rig.playHead.playing && rig.playHead.hasTime;
                rig.process (input.data(), blockSize);
                if (positioned)
                    playedSamples.fetch_add (blockSize);
                if (observer)
                    observer (*rig.processor);
                // The state is read again after every block, so the pace follows LEARN within one
                // block of its starting or ending.
                if (stateOf (*rig.processor) != LearnState::listening)
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        })
{
}

HostAudio::~HostAudio()
{
    stop();
}

// The flag has to be set before the join, or the loop would never end. The destructor calls this
// again after an explicit stop, so it has to bear a second call.
void HostAudio::stop()
{
    stopping.store (true);
    (void) worker.join ("the host's audio thread to stop");
}

} // namespace testlearn
