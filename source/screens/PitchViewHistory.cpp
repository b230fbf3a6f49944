/*
 * Copies the frames the engine has monitored since the last call into the view's own rings, where
 * writeIndex names the slot after the newest. From these copies it then eases the median that the
 * pitch axis follows, and last renews the setup that paint compares with the one drawn.
 */
#include "screens/PitchScreen.h"

#include <algorithm>

using namespace pitchscreen;

namespace
{
// The engine's monitor ring, indexed by its own size.
constexpr auto monitorMask = (std::uint32_t) virelune::Doubler::monitorSize - 1;
static_assert ((virelune::Doubler::monitorSize & monitorMask) == 0, "the monitor ring is indexed by a mask");
} // namespace

void PitchView::takeFrames()
{
    auto& engine = processor.doubler;

    const auto count = (std::uint32_t) engine.monitorCount.acquire();
    auto start = (std::uint32_t) taken.monitorCount;
    // Unsigned subtraction keeps this right across a wrap of the counter. A count slightly behind
    // start gives a huge difference and takes this branch too.
    if (count - start > (std::uint32_t) ringSize)
        start = count - (std::uint32_t) (ringSize / 2); // starved or run away: the newest half only

    for (auto index = start; index != count; ++index)
    {
        const auto& monitored = engine.monitor[index & monitorMask];
        taken.lead[taken.writeIndex] = monitored.leadHz.load();
        for (int d = 0; d < 2; ++d)
        {
            taken.doubleHz[d][taken.writeIndex] = monitored.doubleHz[d].load();
            taken.cents[d][taken.writeIndex] = monitored.pitchCents[d].load();
            taken.timing[d][taken.writeIndex] = monitored.timingMs[d].load();
        }
        taken.writeIndex = (taken.writeIndex + 1) & ringMask;
    }
    taken.monitorCount = (int) count;
    taken.voices = juce::jlimit (1, 2, (int) engine.monitorVoices.load());

    // The axis follows the upper median of the voiced lead frames of the seconds shown.
    const int window = visibleFrames (engine.sampleRate.load(), engine.analysisHop.load());
    medianScratch.clear();
    for (int n = 0; n < window; ++n)
    {
        const float hz = taken.lead[(taken.writeIndex - 1 - n) & ringMask];
        if (hz > unvoicedBelowHz)
            medianScratch.push_back (midiOf (hz));
    }
    if (! medianScratch.empty())
    {
        // With four voiced frames this is index 2, the third smallest.
        const auto middle = medianScratch.begin() + (std::ptrdiff_t) (medianScratch.size() / 2);
        std::nth_element (medianScratch.begin(), middle, medianScratch.end());
        // A call covers 8 % of the gap: from 60 toward 72 it gives 60.96. Without voiced frames
        // the median stays.
        taken.medianMidi += 0.08f * (*middle - taken.medianMidi);
    }
    shown = shownNow();
}
