#include "editor/VireluneEditor.h"

#include "editor/Theme.h"
#include "processor/Presets.h"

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

// Polls the processor eight times a second and once after construction and each
// preset step; every repaint here depends on a change.
void VireluneEditor::timerCallback()
{
    if (! initialising && (twoDoubles() ? 1 : 0) != lastVoices)
        layoutAll();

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
    learnButton.getProperties().set (BrocaraLookAndFeel::ledProperty,
                                     (juce::int64) (learnIdle ? Theme::laiton : Theme::corail).getARGB());
}
