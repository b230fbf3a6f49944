#include "editor/VireluneEditor.h"

#include "processor/Presets.h"
#include "ui/RawParameter.h"
#include "ui/Theme.h"

#include <cmath>

namespace
{
namespace ids = virelune::ids;

// The Tweaking panel's settings that its count compares with the preset.
constexpr const char* fineControls[] = {
    ids::scoop, ids::dynamics, ids::harmonics, ids::tone, ids::sib, ids::pairmode, ids::panlaw, ids::pos1, ids::pos2,
    ids::eqlow, ids::eqhigh, ids::eqgain, ids::lowcut, ids::highcut, ids::res, ids::drive, ids::drivetype, ids::mic1,
    ids::mic2, ids::micdistance, ids::micdrive, ids::sourcemic, ids::input, ids::original, ids::doubles, ids::learnsec,
};
} // namespace

int VireluneEditor::tweakCount() const
{
    int count = 0;
    for (const char* id : fineControls)
    {
        const auto* parameter = processorRef.apvts.getParameter (id);
        if (parameter == nullptr)
            continue;
        const float reference = parameter->convertTo0to1 (processorRef.presetReference (id));
        if (std::abs (parameter->getValue() - reference) > 0.0015f)
            ++count;
    }
    return count;
}

void VireluneEditor::updateTweakTab()
{
    const int count = tweakCount();
    if (tweakTab.count != count || tweakTab.open != tweakOpen)
    {
        tweakTab.count = count;
        tweakTab.open = tweakOpen;
        tweakTab.repaint();
    }
}

namespace
{
// Sets or removes one number-valued property that the look-and-feel reads, with a
// repaint only when it changed.
void setKnobProp (juce::Slider& knob, const char* name, bool present, double value)
{
    auto& properties = knob.getProperties();
    const auto* now = properties.getVarPointer (name);
    if (present)
    {
        if (now != nullptr && now->isDouble() && (double) *now == value)
            return;
        properties.set (name, value);
    }
    else
    {
        if (now == nullptr)
            return;
        properties.remove (name);
    }
    knob.repaint();
}

void setLook (juce::Component& c, bool enabled, float alpha)
{
    c.setEnabled (enabled); // both repaint only on a change
    c.setAlpha (alpha);
}
} // namespace

// Polls the processor eight times a second and once after construction and each
// preset step; every repaint here depends on a change.
void VireluneEditor::timerCallback()
{
    if (savePending && juce::Time::getMillisecondCounter() - lastResizeMs >= 500)
        flushPendingSize();

    if (! initialising && (twoDoubles() ? 1 : 0) != lastVoices)
        layoutAll();

    updateControlStates();

    const auto presetName = juce::String (virelune::presets::list[processorRef.presetIndex()].name);
    if (presetBar.text != presetName)
    {
        presetBar.text = presetName;
        presetBar.repaint();
    }

    updateTweakTab();

    const bool learnIdle = (LearnState) processorRef.learnState.load() == LearnState::idle;
    const juce::String learnText (learnIdle ? "LEARN" : "STOP");
    if (learnButton.getButtonText() != learnText)
        learnButton.setButtonText (learnText);
    // Read at the next paint; the text changes with every change of state and repaints.
    learnButton.getProperties().set (BrocaraLookAndFeel::ledProperty,
                                     (juce::int64) (learnIdle ? Theme::laiton : Theme::corail).getARGB());

    updateLearnMarks();
}

// Controls that have no effect in the current settings are dimmed.
void VireluneEditor::updateControlStates()
{
    namespace layout = editorlayout;

    // Double 2's microphone still takes clicks with one double, for the next time there are two.
    setLook (switchAt (layout::mic2Switch), true, twoDoubles() ? 1.0f : 0.45f);

    const bool spread = RawParameter (processorRef.apvts, ids::stereo).index (0, 2) == 2;
    setLook (switchAt (layout::pairmodeSwitch), ! spread, spread ? 0.4f : 1.0f);

    // Both filters off at their ends leave the resonance nothing to act on.
    const bool filtering = RawParameter (processorRef.apvts, ids::lowcut).load() > 21.0f
                           || RawParameter (processorRef.apvts, ids::highcut).load() < 19000.0f;
    setLook (knob (layout::resKnob).slider, filtering, filtering ? 1.0f : 0.4f);
}

// LEARN's values as marks beside four knobs, and the limits of HARMONICS and S from them.
void VireluneEditor::updateLearnMarks()
{
    namespace layout = editorlayout;
    using Result = virelune::learn::Result;

    std::shared_ptr<const Result> result;
    {
        const juce::ScopedLock lock (processorRef.resultLock);
        result = processorRef.learnedResult;
    }
    const bool counts = result != nullptr && result->ok;
    const auto value = [&] (float Result::*field) { return counts ? (double) ((*result).*field) : 0.0; };
    const char* mark = BrocaraLookAndFeel::learnValueProperty;
    const char* limit = BrocaraLookAndFeel::limitProperty;

    auto& harmonics = knob (layout::harmonicsKnob).slider;
    setKnobProp (harmonics, mark, counts, value (&Result::sHarm));
    setKnobProp (harmonics, limit, true, counts ? value (&Result::sHarm) : 40.0);

    auto& sib = knob (layout::sibKnob).slider;
    setKnobProp (sib, mark, counts, value (&Result::sSib));
    setKnobProp (sib, limit, true, counts ? value (&Result::sSib) + 2.0 : 6.0);

    setKnobProp (knob (layout::pitchKnob).slider, mark, counts, value (&Result::sPitch));
    setKnobProp (knob (layout::dynamicsKnob).slider, mark, counts, value (&Result::sDyn));
}
