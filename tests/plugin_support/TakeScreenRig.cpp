/*
 * Feeds a synthetic sung line into a rig's capture and gives the take view its fixed size.
 */
#include "plugin_support/TakeScreenRig.h"

#include "plugin_support/CapturePlayback.h"
#include "support/Signals.h"

#include <cmath>

namespace testplugin
{

TakeScreenRig::TakeScreenRig() : processor (*rig.processor), view (processor)
{
    view.setSize (width, height);
}

bool captureSong (ProcessorRig& rig, double fromSeconds, double seconds)
{
    testsignals::GlottalVoice singer;
    singer.pitchHz = testsignals::notes ({ 196.0, 220.0, 0.0, 247.0 }, 0.6);
    // Both conversions here assume a rig running at 48 kHz: 2.5 seconds become 120000 samples.
    const int length = (int) std::lround (seconds * 48000.0);
    rig.playHead.playing = true;
    rig.playHead.timeInSamples = (std::int64_t) (fromSeconds * 48000.0);
    return captureVoice (rig, { testsignals::glottalVoice (singer, length) }, length);
}

} // namespace testplugin
