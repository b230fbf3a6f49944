/*
 * Renders a voice offline through a new Doubler and derives the settings for each kind of render
 * the analysis compares. A caller takes the user's parameters, passes them through doubleAlone,
 * userMix or leadOnly, and hands the result to renderMix, which applies forRender itself. No
 * engine state carries over from one render to the next. A cancelled render comes back empty,
 * which callers test for.
 */
#include "learn/analysis/Checking.h"

#include "engine/Denormals.h"
#include "engine/Doubler.h"

#include <algorithm>
#include <memory>

namespace virelune::learn
{

Parameters forRender (Parameters p) noexcept
{
    p.mix = 1.0f;
    p.bypass = false;
    p.input = 0.0f;
    p.output = 0.0f;
    p.monocheck = false;
    return p;
}

Stereo renderMix (Parameters p, const float* voice, std::size_t n, double sampleRate, const std::atomic<bool>* cancel)
{
    // A quiet tail would otherwise fill the filters with denormals, slowing the render
    // many times over and giving other samples than the audio thread gives.
    ScopedFlushDenormals flush;

    constexpr std::size_t blockSize = 512;
    auto engine = std::make_unique<Doubler>();
    engine->prepare (sampleRate);
    engine->setParameters (forRender (p));

    const auto latency = (std::size_t) engine->latencySamples();
    // The engine runs past the voice by its latency, fed with zeros, so the delayed end still
    // comes out. With n = 1000 and a latency of 100, the blocks are 512, 512 and 76 samples.
    const std::size_t total = latency + n;
    Stereo out { std::vector<float> (total, 0.0f), std::vector<float> (total, 0.0f) };

    float input[blockSize];
    for (std::size_t i = 0; i < total; i += blockSize)
    {
        if (isCancelled (cancel))
            return {};

        for (std::size_t k = 0; k < blockSize; ++k)
            input[k] = i + k < n ? voice[i + k] : 0.0f;
        const float* in[1] { input };
        float* outs[2] { out.left.data() + i, out.right.data() + i };
        engine->process (in, 1, outs, 2, (int) std::min (blockSize, total - i), (long long) i);
    }

    // Dropping the latency lines the render up with the voice sample for sample, so the voice's
    // pitch track can classify the render's frames too.
    for (auto* channel : { &out.left, &out.right })
        channel->erase (channel->begin(), channel->begin() + (std::ptrdiff_t) latency);
    return out;
}

Stereo renderMix (Parameters p, const std::vector<float>& voice, double sampleRate, const std::atomic<bool>* cancel)
{
    return renderMix (p, voice.data(), voice.size(), sampleRate, cancel);
}

// Harmonics is passed in rather than read from first, because the purity search lowers it between
// renders.
Parameters doubleAlone (const Parameters& user, const Result& first, float harmonics) noexcept
{
    Parameters p = user;
    p.voices = 1;
    p.stereo = StereoMode::Mono;
    p.lead = false;
    p.doubles = 0.0f;
    p.harmonics = harmonics;
    p.sib = first.sSib;
    p.dynamics = first.sDyn;
    p.breath = first.sBreath;
    return p;
}

Parameters userMix (const Parameters& user, const Result& first, float harmonics, float sib) noexcept
{
    Parameters p = user;
    p.harmonics = harmonics;
    p.sib = sib;
    p.dynamics = first.sDyn;
    p.breath = first.sBreath;
    return p;
}

// Differs from userMix only in the level of the doubles, so comparing the two renders shows what
// the doubles add.
Parameters leadOnly (const Parameters& user, const Result& first, float harmonics) noexcept
{
    Parameters p = userMix (user, first, harmonics, first.sSib);
    p.doubles = -200.0f;
    return p;
}

} // namespace virelune::learn
