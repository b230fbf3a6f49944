#pragma once

#include "plugin_support/ProcessorFixture.h"
#include "screens/TakeView.h"

#include <cstdint>

namespace testplugin
{

// Plays `seconds` of a sung voice from song position `fromSeconds` through the rig's
// processor with REC armed (arming it when it is not), as a host playing in real time
// does, and waits until the capture holds it.
void captureVoice (ProcessorRig& rig, double fromSeconds, double seconds);

// The TAKES screen at its size in the window, on a processor prepared at 48 kHz.
struct TakeScreenRig
{
    static constexpr int width = 1302;
    static constexpr int height = 236;

    TakeScreenRig();

    void capture (double fromSeconds, double seconds) { captureVoice (rig, fromSeconds, seconds); }

    ProcessorRig rig;
    VireluneProcessor& processor;
    TakeView view;
};

} // namespace testplugin
