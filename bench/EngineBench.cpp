// The engine's cost, measured as the processor runs it: setParameters and process per
// block with consecutive song positions, on a synthetic sung voice.
//
//   cpu_ms_per_s   CPU time per second of audio, in milliseconds
//   realtime       real-time factor: seconds of audio rendered per second of CPU
//   worst_block    the slowest single block as a fraction of that block's duration
//   megabytes      memory one prepared engine holds
#include "support/CountingAllocator.h"
#include "support/CpuTime.h"
#include "support/EngineRun.h"
#include "support/PinkNoise.h"
#include "support/Signals.h"

#include "engine/Doubler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
enum Settings
{
    defaults = 0,
    everythingOn = 1,
    bypassed = 2
};

virelune::Parameters settingsFor (int settings, int voices)
{
    virelune::Parameters p; // the plug-in's defaults, as readParameters gives them
    p.voices = voices;
    p.tone = 0.0f;
    p.sib = 3.0f;
    if (settings == everythingOn)
        p = testengine::everythingOn (p);
    p.bypass = settings == bypassed;
    return p;
}

const std::vector<float>& voiceAt (double rate)
{
    static std::vector<std::pair<double, std::vector<float>>> cache;
    for (const auto& [r, signal] : cache)
        if (r == rate)
            return signal;

    cache.emplace_back (rate, testsignals::sungLine (rate, 4.2));
    return cache.back().second;
}

struct Rig
{
    Rig (double rate, const virelune::Parameters& p) : Rig (rate, p, voiceAt (rate)) {}

    Rig (double rate, const virelune::Parameters& p, const std::vector<float>& signal) : params (p), input (signal)
    {
        engine->prepare (rate);
        engine->setParameters (params);
    }

    // Renders `count` samples in blocks of blockSize, looping over the voice.
    template <typename PerBlock>
    void run (long long count, int blockSize, PerBlock&& perBlock)
    {
        for (long long done = 0; done < count; done += blockSize)
        {
            const auto offset = (std::size_t) (position % (long long) (input.size() - (std::size_t) blockSize));
            const float* in[1] { input.data() + offset };
            float* out[2] { left.data(), right.data() };
            perBlock ([&] {
                engine->setParameters (params);
                engine->process (in, 1, out, 2, blockSize, position);
            });
            position += blockSize;
        }
    }

    std::unique_ptr<virelune::Doubler> engine = std::make_unique<virelune::Doubler>();
    virelune::Parameters params;
    const std::vector<float>& input;
    std::vector<float> left = std::vector<float> (8192), right = std::vector<float> (8192);
    long long position = 0;
};

// One second of audio per iteration, after one to warm up.
void measureSeconds (benchmark::State& state, Rig& rig, double rate)
{
    rig.run ((long long) rate, 512, [] (auto&& block) { block(); });

    const double start = testclock::threadSeconds();
    for (auto _ : state)
        rig.run ((long long) rate, 512, [] (auto&& block) { block(); });
    const double perSecond = (testclock::threadSeconds() - start) / (double) state.iterations();

    state.counters["cpu_ms_per_s"] = 1000.0 * perSecond;
    state.counters["realtime"] = 1.0 / perSecond;
}

void secondOfAudio (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    Rig rig (rate, settingsFor ((int) state.range (2), (int) state.range (1)));
    measureSeconds (state, rig, rate);
}

// Breath and noise above the level gate have no pitch, so the pitch search reads every
// lag of every window instead of stopping at the voice's period: the most it can cost.
void secondOfNoise (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    const auto noise = testsignals::pinkNoise ((int) (rate * 4.2), -18.0);
    Rig rig (rate, settingsFor (defaults, 2), noise);
    measureSeconds (state, rig, rate);
}

// The same four seconds are rendered by a fresh engine in every iteration, so each
// block does the same work every time: its cost is the least it took, which leaves
// out the interrupts and other programs that happened to hit it once.
void worstBlock (benchmark::State& state)
{
    const double rate = 48000.0;
    const int blockSize = (int) state.range (0);
    const auto params = settingsFor ((int) state.range (2), (int) state.range (1));
    const long long length = (long long) rate * 4;
    std::vector<double> cost ((std::size_t) (length / blockSize + 1), 1e9);

    for (auto _ : state)
    {
        Rig rig (rate, params);
        std::size_t block = 0;
        rig.run (length, blockSize, [&] (auto&& render)
        {
            const double start = testclock::threadSeconds();
            render();
            cost[block] = std::min (cost[block], testclock::threadSeconds() - start);
            ++block;
        });
    }

    // The first second fills the delay lines; the worst block is sought after it.
    const auto settled = (std::size_t) (rate / blockSize);
    const double worst = *std::max_element (cost.begin() + (std::ptrdiff_t) settled, cost.end() - 1);
    state.counters["worst_block"] = worst / (blockSize / rate);
}

void preparedMemory (benchmark::State& state)
{
    // The first engine at a rate measures the microphones' make-up gains with a
    // temporary test signal; what an engine holds is what a later one allocates.
    virelune::Doubler first;
    first.prepare ((double) state.range (0));

    std::size_t bytes = 0;
    for (auto _ : state)
    {
        virelune::Doubler engine;
        testalloc::Scope scope;
        engine.prepare ((double) state.range (0));
        bytes = scope.bytes();
    }
    state.counters["megabytes"] = (double) bytes / (1024.0 * 1024.0);
}
} // namespace

BENCHMARK (secondOfAudio)
    ->ArgNames ({ "rate", "doubles", "settings" })
    ->ArgsProduct ({ { 44100, 48000, 96000, 192000 }, { 1, 2 }, { defaults, everythingOn, bypassed } })
    ->Unit (benchmark::kMillisecond);

BENCHMARK (secondOfNoise)
    ->ArgName ("rate")
    ->Arg (48000)->Arg (96000)
    ->Unit (benchmark::kMillisecond);

BENCHMARK (worstBlock)
    ->ArgNames ({ "block", "doubles", "settings" })
    ->ArgsProduct ({ { 64, 512 }, { 2 }, { defaults, everythingOn } })
    ->Iterations (10)
    ->Unit (benchmark::kMillisecond);

BENCHMARK (preparedMemory)
    ->ArgName ("rate")
    ->Arg (44100)->Arg (48000)->Arg (96000)->Arg (192000)
    ->Iterations (1);

BENCHMARK_MAIN();
