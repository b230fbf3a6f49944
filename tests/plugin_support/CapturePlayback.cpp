/*
 * Feeds a looped voice through the rig's processor in blocks of up to 512 samples, each one held
 * back until the capture's queue has room. A final wait lets the queue drain and the stored
 * position reach the last sample played. Both waits share one result, so a timeout in the first
 * ends the playing and skips the second, while the requested disarming still happens.
 */
#include "plugin_support/CapturePlayback.h"

#include "support/Waiting.h"

#include <algorithm>

namespace testplugin
{

bool captureVoice (ProcessorRig& rig, const std::vector<std::vector<float>>& channels, std::int64_t length,
                   AfterCapture after)
{
    auto& capture = rig.processor->capture;
    if (! capture.armed.load())
        capture.toggleArmed();

    constexpr int block = 512;
    // Read before any block is processed, because the rig moves the play head on with each one.
    const auto first = (std::int64_t) rig.playHead.timeInSamples;
    std::vector<std::vector<float>> input ((std::size_t) rig.numInputs, std::vector<float> ((std::size_t) block));
    std::vector<const float*> pointers;
    for (const auto& samples : input)
        pointers.push_back (samples.data());

    bool ok = true;
    for (std::int64_t done = 0; done < length && ok; done += block)
    {
        const int n = (int) std::min<std::int64_t> (block, length - done);
        for (std::size_t c = 0; c < input.size(); ++c)
        {
            const auto& voice = channels[std::min (c, channels.size() - 1)];
            // A voice of 1000 samples wraps inside the second block, at i = 488. Each voice needs
            // at least one sample, as its size is the divisor.
            for (int i = 0; i < n; ++i)
                input[c][(std::size_t) i] = voice[(std::size_t) ((done + i) % (std::int64_t) voice.size())];
        }
        ok = testwait::until ("room in the capture's queue", [&] { return capture.state().fifo.getFreeSpace() >= 1; });
        if (ok)
            rig.processChannels (pointers.data(), n);
    }

    ok = ok && testwait::until ("the capture to store the voice played to it", [&]
    {
        return capture.state().fifo.getNumReady() == 0 && capture.state().lastSample.load() >= first + length - 1;
    });

    if (after == AfterCapture::disarmed && capture.armed.load())
        capture.toggleArmed();
    return ok;
}

} // namespace testplugin
