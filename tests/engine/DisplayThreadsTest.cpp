// The editor reads the display data on its own thread, without a lock, while the audio
// thread renders and even re-prepares the engine. Built with ThreadSanitizer this test
// shows any unsynchronised access; in any build it checks what a reader sees.
#include "support/Signals.h"

#include "engine/Doubler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

using virelune::Doubler;

namespace
{
struct ReaderReport
{
    long long passes = 0;
    long long newSpectra = 0;
    long long newPoints = 0;
    long long newFrames = 0;
    bool countersWentBack = false;
    bool badValue = false;
};

bool finite (float x)
{
    return std::isfinite (x);
}

// What the views do at each timer tick: acquire each counter, then read its data.
void readEverything (const Doubler& engine, ReaderReport& report, std::int32_t& lastFrames,
                     std::int32_t& lastSpectra, std::uint32_t& lastPoints)
{
    const auto frames = engine.monitorCount.acquire();
    for (const auto& frame : engine.monitor)
    {
        report.badValue |= ! finite (frame.leadHz.load()) || frame.leadHz.load() < 0.0f;
        for (int v = 0; v < Doubler::maxVoices; ++v)
            report.badValue |= ! finite (frame.doubleHz[v].load()) || ! finite (frame.timingMs[v].load())
                            || ! finite (frame.pitchCents[v].load());
    }
    const auto voices = engine.monitorVoices.load();
    report.badValue |= voices < 1 || voices > Doubler::maxVoices;
    report.badValue |= engine.analysisHop.load() <= 0 || ! (engine.sampleRate.load() > 0.0);

    const auto spectra = engine.spectrumCount.acquire();
    for (int b = 0; b < Doubler::bandCount; ++b)
        report.badValue |= ! (engine.leadSpectrum[b].load() >= -140.01f) || ! (engine.doublesSpectrum[b].load() >= -140.01f);

    const auto points = engine.goniometerCount.acquire();
    for (int k = 0; k < Doubler::goniometerSize; ++k)
        report.badValue |= ! finite (engine.goniometerLeft[k].load()) || ! finite (engine.goniometerRight[k].load());

    const float correlation = engine.correlation.load();
    report.badValue |= ! (correlation >= -1.0f && correlation <= 1.0f);
    report.badValue |= engine.position.load() < 0;

    report.countersWentBack |= frames < lastFrames || spectra < lastSpectra || points < lastPoints;
    report.newFrames += frames - lastFrames;
    report.newSpectra += spectra - lastSpectra;
    report.newPoints += (long long) (points - lastPoints);
    lastFrames = frames;
    lastSpectra = spectra;
    lastPoints = points;
    ++report.passes;
}
} // namespace

TEST (DisplayThreads, ReaderOnAnotherThreadSeesConsistentData)
{
    auto engine = std::make_unique<Doubler>();
    engine->prepare (48000.0);

    auto p = virelune::Parameters {};
    p.voices = 2;
    p.mic1 = 1;
    p.mic2 = 4;
    p.harmonics = 0.4f;

    std::atomic<bool> done { false };
    ReaderReport report;
    // The counts to start from are taken before any block runs: a reader thread slow to
    // start would otherwise begin after some spectra and miss them.
    std::thread reader ([&, frames = engine->monitorCount.acquire(), spectra = engine->spectrumCount.acquire(),
                         points = engine->goniometerCount.acquire()]() mutable
    {
        while (! done.load (std::memory_order_acquire))
        {
            readEverything (*engine, report, frames, spectra, points);
            std::this_thread::yield();
        }
        readEverything (*engine, report, frames, spectra, points);
    });

    // The audio thread: blocks with song positions, and a new rate in the middle, as
    // when the host re-prepares while the editor is open.
    long long expectedSpectra = 0, expectedPoints = 0;
    for (double rate : { 48000.0, 96000.0 })
    {
        engine->prepare (rate);
        testsignals::GlottalVoice voice;
        voice.sampleRate = rate;
        voice.pitchHz = testsignals::vibratoPitch (190.0, 5.0, 50.0);
        const auto input = testsignals::glottalVoice (voice, (int) rate);
        std::vector<float> left (256), right (256);
        for (int offset = 0; offset + 256 <= (int) input.size(); offset += 256)
        {
            const float* in[1] { input.data() + offset };
            float* out[2] { left.data(), right.data() };
            engine->setParameters (p);
            engine->process (in, 1, out, 2, 256, offset);
        }
        const long long processed = (long long) input.size() / 256 * 256;
        expectedSpectra += processed / engine->spectrumHop;
        expectedPoints += processed / engine->goniometerDecimation;
    }
    done.store (true, std::memory_order_release);
    reader.join();

    EXPECT_GT (report.passes, 1);
    EXPECT_FALSE (report.countersWentBack);
    EXPECT_FALSE (report.badValue);
    EXPECT_EQ (report.newSpectra, expectedSpectra);
    EXPECT_EQ (report.newPoints, expectedPoints);
    EXPECT_GT (report.newFrames, 0);
}
