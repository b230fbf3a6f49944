/*
 * Supplies parameter presets and drives an engine over a whole signal. The longer render prepares
 * the engine once, hands it consecutive blocks and collects two output channels as long as the
 * input. The shorter one makes its own engine and forwards to it.
 */
#include "support/EngineRun.h"

#include <algorithm>
#include <memory>

namespace testengine
{

virelune::Parameters oneDoubleAlone()
{
    virelune::Parameters p;
    p.voices = 1;
    p.stereo = virelune::StereoMode::Mono;
    p.lead = false;
    p.doubles = 0.0f;
    p.mix = 1.0f;
    p.mic1 = p.mic2 = 0;
    p.drive = 0.0f;
    p.eqgain = 0.0f;
    p.lowcut = 20.0f;
    p.highcut = 20000.0f;
    p.harmonics = 0.0f;
    p.timing = 0.0f;
    p.pitch = 0.0f;
    p.formant = 0.0f;
    p.scoop = 0.0f;
    p.dynamics = 0.0f;
    p.sib = 0.0f;
    p.tone = 0.0f;
    return p;
}

virelune::Parameters leadAlone()
{
    virelune::Parameters p;
    p.doubles = -200.0f;
    return p;
}

virelune::Parameters everythingOn (virelune::Parameters p)
{
    p.mic1 = 1;
    p.mic2 = 3;
    p.sourcemic = 1;
    p.drive = 0.6f;
    p.drivetype = 1;
    p.harmonics = 1.0f;
    p.eqgain = 6.0f;
    p.lowcut = 100.0f;
    p.highcut = 12000.0f;
    p.tone = 0.5f;
    return p;
}

// An empty right means mono input. Otherwise right must be at least as long as left, since left
// alone sets the length.
Stereo render (virelune::Doubler& engine, const virelune::Parameters& p, double sampleRate,
               const std::vector<float>& left, const std::vector<float>& right,
               int blockSize, long long start, const std::vector<int>& blockSizes)
{
    engine.prepare (sampleRate);
    engine.setParameters (p);

    const int length = (int) left.size();
    Stereo out { std::vector<float> ((std::size_t) length), std::vector<float> ((std::size_t) length) };
    const bool stereoIn = ! right.empty();

    int offset = 0;
    std::size_t nextSize = 0;
    while (offset < length)
    {
        // Sizes of 64 and 100 over 200 samples give blocks of 64, 100 and 36, the last cut to what
        // remains. A size must be above zero, or offset would not advance.
        int size = blockSizes.empty() ? blockSize : blockSizes[nextSize++ % blockSizes.size()];
        size = std::min (size, length - offset);
        // With mono input both pointers address left, so the second one is valid too.
        const float* in[2] { left.data() + offset, (stereoIn ? right.data() : left.data()) + offset };
        float* outs[2] { out.left.data() + offset, out.right.data() + offset };
        engine.setParameters (p);
        // A negative start is passed on as -1 for each block, without adding the offset.
        engine.process (in, stereoIn ? 2 : 1, outs, 2, size, start >= 0 ? start + offset : -1);
        offset += size;
    }
    return out;
}

Stereo render (const virelune::Parameters& p, double sampleRate, const std::vector<float>& mono,
               int blockSize, long long start)
{
    auto engine = std::make_unique<virelune::Doubler>();
    return render (*engine, p, sampleRate, mono, {}, blockSize, start);
}

} // namespace testengine
