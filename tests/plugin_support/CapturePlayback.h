#pragma once

#include "plugin_support/ProcessorFixture.h"

#include <cstdint>
#include <vector>

namespace testplugin
{

// Whether REC stays armed once a voice is captured.
enum class AfterCapture
{
    staysArmed,
    disarmed
};

// Plays `length` samples of `channels` (one vector per input of the rig, or one for
// all of them; looped when shorter) through the rig's processor from its play head's
// position, with REC armed (arming it when it is not), as a host playing in real time
// does: each block waits until the capture thread has room for it. Then waits until
// the capture has stored the last of them. False, with a failure that says which wait
// ran out, when the capture thread never got there.
[[nodiscard]] bool captureVoice (ProcessorRig& rig, const std::vector<std::vector<float>>& channels,
                                 std::int64_t length, AfterCapture after = AfterCapture::staysArmed);

} // namespace testplugin
