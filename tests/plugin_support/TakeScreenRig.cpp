#include "plugin_support/TakeScreenRig.h"

#include "support/Signals.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace testplugin
{

TakeScreenRig::TakeScreenRig() : processor (*rig.processor), view (processor)
{
    view.setSize (width, height);
}

void captureVoice (ProcessorRig& rig, double fromSeconds, double seconds)
{
    constexpr int block = 512;
    const auto start = (std::int64_t) (fromSeconds * 48000.0);
    const int length = (int) std::lround (seconds * 48000.0);
    testsignals::GlottalVoice singer;
    singer.pitchHz = testsignals::notes ({ 196.0, 220.0, 0.0, 247.0 }, 0.6);
    const auto voice = testsignals::glottalVoice (singer, length);

    auto& capture = rig.processor->capture;
    if (! capture.armed.load())
        capture.toggleArmed();
    rig.playHead.playing = true;
    rig.playHead.timeInSamples = start;
    for (int offset = 0; offset < length; offset += block)
    {
        while (capture.fifo.getFreeSpace() < 1)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        rig.process (voice.data() + offset, std::min (block, length - offset));
    }

    const auto last = start + length - 1;
    while (capture.fifo.getNumReady() > 0 || capture.lastSample.load() < last)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

} // namespace testplugin
