// LEARN's analysis, as the LEARN thread runs it: one call of virelune::learn::run on a
// recording of the dry voice with the plug-in's default settings.
//
//   seconds     CPU time of one analysis (it runs on the calling thread alone)
//   megabytes   the most heap memory the analysis held at once, beyond the recording
//
// and how soon STOP ends it: the time from raising the cancel flag, once the analysis
// has passed 30 %, to its return (wall clock, as STOP waits for it).
#include "support/CountingAllocator.h"
#include "support/CpuTime.h"
#include "support/Signals.h"

#include "learn/analysis/Analysis.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace
{
void analyse (benchmark::State& state, const std::vector<float>& recording, double rate)
{
    if (recording.empty())
    {
        state.SkipWithError ("no recording: the speech of alsa-utils is not installed");
        return;
    }

    double seconds = 0.0;
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        testalloc::Peak peak;
        const double start = testclock::threadSeconds();
        auto result = virelune::learn::run (recording, rate, {}, nullptr, nullptr);
        seconds += testclock::threadSeconds() - start;
        bytes = std::max (bytes, peak.bytes());
        benchmark::DoNotOptimize (result);
    }
    state.counters["seconds"] = seconds / (double) state.iterations();
    state.counters["megabytes"] = (double) bytes / (1024.0 * 1024.0);
}

void twentySecondsOfVoice (benchmark::State& state)
{
    analyse (state, testsignals::sungLine (48000.0, 20.0), 48000.0);
}

void twentySecondsOfSpeech (benchmark::State& state)
{
    auto speech = testsignals::realSpeech (20.0);
    speech.resize (std::min (speech.size(), (std::size_t) (20 * 48000)));
    analyse (state, speech, 48000.0);
}

// The longest TAKES capture at 96 kHz: the analysis takes the 60 s with the most voice.
void longCapture (benchmark::State& state)
{
    analyse (state, testsignals::sungLine (96000.0, 900.0), 96000.0);
}

void cancelInTheMiddle (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto recording = testsignals::sungLine (48000.0, 20.0);
    for (auto _ : state)
    {
        std::atomic<bool> cancel { false }, finished { false };
        std::atomic<float> progress { 0.0f };
        Clock::time_point raised;
        std::thread stopper ([&]
        {
            while (! finished.load())
            {
                if (progress.load() >= 0.3f)
                {
                    raised = Clock::now();
                    cancel.store (true);
                    return;
                }
                std::this_thread::yield();
            }
        });
        auto result = virelune::learn::run (recording, 48000.0, {}, &cancel, &progress);
        const auto returned = Clock::now();
        finished.store (true);
        stopper.join();
        benchmark::DoNotOptimize (result);
        if (! cancel.load())
        {
            state.SkipWithError ("the analysis ended before it was cancelled");
            return;
        }
        state.SetIterationTime (std::chrono::duration<double> (returned - raised).count());
    }
}
} // namespace

BENCHMARK (twentySecondsOfVoice)->Unit (benchmark::kSecond)->Iterations (3);
BENCHMARK (twentySecondsOfSpeech)->Unit (benchmark::kSecond)->Iterations (3);
BENCHMARK (longCapture)->Unit (benchmark::kSecond)->Iterations (1);
BENCHMARK (cancelInTheMiddle)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);

BENCHMARK_MAIN();
