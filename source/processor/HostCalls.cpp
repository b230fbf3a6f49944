#include "processor/Presets.h"
#include "processor/StoredInput.h"
#include "processor/VireluneProcessor.h"

// The host calls that read or change the whole state. A host makes them from threads of
// its own while the message thread runs the plug-in's own changes (the preset arrows,
// LEARN's hand-over, APPLY) and the parameter state's timer; ThreadContract.h gives the
// rules they keep.

namespace presets = virelune::presets;

int VireluneProcessor::getCurrentProgram()
{
    const auto promised = handedCalls.promised();
    if (promised.isValid())
        return (int) promised.getProperty ("preset", 0);
    return presetIndex();
}

// A host changes the program from a thread of its own (a VST3 through its program
// parameter): with the message thread parked, the preset arrows, LEARN's hand-over and
// APPLY cannot set parameters in between, nor the parameter state's timer write the tree.
void VireluneProcessor::setCurrentProgram (int index)
{
    if (index < 0 || index >= presets::numPresets)
        return;

    const juce::ScopedLock serialised (hostCallLock);
    MessageThreadHold hold;
    if (! holdMessageThread (hold))
        handToMessageThread ({ index, {} });
    else if (index != presetIndex())
        loadPreset (index);
}

void VireluneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = handedCalls.promised();
    if (! state.isValid())
        state = wholeState();

    destData.reset();
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

// Hosts restore from threads of their own. With the message thread parked, a LEARN
// hand-over, APPLY or a preset arrow is either wholly before the restore or wholly
// after it, and the parameter state's timer does not write the tree meanwhile.
void VireluneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const juce::ScopedLock serialised (hostCallLock);
    MessageThreadHold hold;
    if (holdMessageThread (hold))
        restoreFromHost (data, sizeInBytes);
    else
        handToMessageThread ({ -1, data != nullptr && sizeInBytes > 0 ? juce::MemoryBlock (data, (size_t) sizeInBytes)
                                                                       : juce::MemoryBlock() });
}

void VireluneProcessor::restoreFromHost (const void* data, int sizeInBytes)
{
    restoreState (data, sizeInBytes);

    // A LEARN that runs now was made for the state just replaced: its result must not
    // undo the restore (the generation moved on), and the message thread ends it.
    if ((LearnState) learnState.load() != LearnState::idle)
        triggerAsyncUpdate();
}

// False when the host's call must go to the message thread instead: calls handed over
// earlier still wait there (this one comes after them); the message thread is inside a
// change of the plug-in's own, which calls into the host, and the host may answer that
// only after the thread asking here gets on; or the message thread does not answer now
// (blocked, or its host waits for this call before it runs it again).
bool VireluneProcessor::holdMessageThread (MessageThreadHold& hold) const
{
    if (handedCalls.promised().isValid() || stateChanges.runningOnMessageThread())
        return false;
    // On the message thread itself the hold is had at once, however long it went without
    // a beat; the pulse is asked only while another thread waits.
    return hold.acquire (MessageThreadHold::defaultWaitMs,
                         [this] { return stateChanges.runningOnMessageThread() || pulse->isQuiet(); });
}

void VireluneProcessor::handToMessageThread (HandedHostCalls::Call call)
{
    auto state = handedCalls.promised();
    if (! state.isValid())
        state = wholeState();

    if (call.program >= 0)
        state = withProgram (state, call.program);
    else if (const auto xml = virelune::stored::xmlFromStateBlob (call.state.getData(), (int) call.state.getSize()))
        if (auto restored = restoredState (*xml); restored.isValid())
            state = restored;

    handedCalls.hand (std::move (call), state);
}

void VireluneProcessor::carryOut (const HandedHostCalls::Call& call)
{
    if (call.program < 0)
        restoreFromHost (call.state.getData(), (int) call.state.getSize());
    else if (call.program != presetIndex())
        loadPreset (call.program);
}

StateChanges::Scope VireluneProcessor::beginChange()
{
    return StateChanges::Scope (stateChanges, [this] { return copyOfState(); });
}

juce::ValueTree VireluneProcessor::copyOfState()
{
    const juce::ScopedLock guard (stateLock);
    return apvts.copyState();
}

juce::ValueTree VireluneProcessor::wholeState()
{
    return stateChanges.whole ([this] { return copyOfState(); });
}

// `state` as a load of preset `index` leaves it.
juce::ValueTree VireluneProcessor::withProgram (const juce::ValueTree& state, int index) const
{
    auto changed = state.createCopy();
    changed.setProperty ("preset", index, nullptr);
    for (const char* id : presets::scope)
    {
        auto entry = changed.getChildWithProperty ("id", juce::String (id));
        if (entry.isValid())
            entry.setProperty ("value", referenceFor (index, id), nullptr);
    }
    return changed;
}
