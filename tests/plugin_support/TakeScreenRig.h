#pragma once

#include "plugin_support/ProcessorFixture.h"
#include "screens/TakeView.h"

#include <cstdint>

namespace testplugin
{

// Plays `seconds` of a sung line from song position `fromSeconds` through the rig's
// processor and waits until the capture holds it, as captureVoice does.
[[nodiscard]] bool captureSong (ProcessorRig& rig, double fromSeconds, double seconds);

// The TAKES screen at its size in the window, on a processor prepared at 48 kHz.
struct TakeScreenRig
{
    static constexpr int width = 1302;
    static constexpr int height = 236;

    TakeScreenRig();

    [[nodiscard]] bool capture (double fromSeconds, double seconds) { return captureSong (rig, fromSeconds, seconds); }

    ProcessorRig rig;
    VireluneProcessor& processor;
    TakeView view;
};

} // namespace testplugin
