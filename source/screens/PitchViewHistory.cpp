#include "screens/PitchScreen.h"

#include <algorithm>

using namespace pitchscreen;

void PitchView::takeFrames()
{
    auto& engine = processor.doubler;

    const auto count = (std::uint32_t) engine.monitorCount.acquire();
    auto start = (std::uint32_t) lastMonitorCount;
    if (count - start > (std::uint32_t) ringSize)
        start = count - (std::uint32_t) (ringSize / 2); // starved or run away: the newest half only

    for (auto index = start; index != count; ++index)
    {
        const auto& monitored = engine.monitor[index & (std::uint32_t) ringMask];
        leadHistory[writeIndex] = monitored.leadHz.load();
        for (int d = 0; d < 2; ++d)
        {
            doubleHzHistory[d][writeIndex] = monitored.doubleHz[d].load();
            centsHistory[d][writeIndex] = monitored.pitchCents[d].load();
            timingHistory[d][writeIndex] = monitored.timingMs[d].load();
        }
        writeIndex = (writeIndex + 1) & ringMask;
    }
    lastMonitorCount = (int) count;
    voices = juce::jlimit (1, 2, (int) engine.monitorVoices.load());

    // The axis follows the upper median of the voiced lead frames of the last four seconds.
    const int window = fourSecondsOfFrames (engine.sampleRate.load(), engine.analysisHop.load());
    medianScratch.clear();
    for (int n = 0; n < window; ++n)
    {
        const float hz = leadHistory[(writeIndex - 1 - n) & ringMask];
        if (hz > unvoicedBelowHz)
            medianScratch.push_back (midiOf (hz));
    }
    if (! medianScratch.empty())
    {
        const auto middle = medianScratch.begin() + (std::ptrdiff_t) (medianScratch.size() / 2);
        std::nth_element (medianScratch.begin(), middle, medianScratch.end());
        medianMidi += 0.08f * (*middle - medianMidi);
    }
    shown = shownNow();
}
