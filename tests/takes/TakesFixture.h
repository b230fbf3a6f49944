#pragma once

#include "takes/TakeCapture.h"
#include "takes/TakeExporter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace testtakes
{

// Queues `length` samples of value (song position) from `position` on, in chunks of
// `chunk` samples as the audio thread does, leaving the consumer the time a host
// playing in real time leaves it: it waits for room in the queue. False, with a
// failure said, when the consumer never made room.
[[nodiscard]] bool feedPaced (TakeCapture& capture, std::int64_t position, std::int64_t length,
                              const std::function<float (std::int64_t)>& value, int chunk = TakeCapture::chunkSamples);

// Waits until the consumer has stored every queued chunk; false, with a failure said,
// when it never did.
[[nodiscard]] bool drain (const TakeCapture& capture);

// Waits until the export has ended; false, with a failure said, when it never did.
[[nodiscard]] bool awaitExport (const TakeExporter& exporter);

// 20 s of a sung voice on the left and half of it on the right, played through the
// processor at 48 kHz from song position 96000 with REC armed, and what the capture
// then holds. Made once per run.
struct CapturedVoice
{
    static constexpr std::int64_t start = 96000;
    static constexpr int length = 20 * 48000;
    std::vector<float> left, right;
    std::vector<float> snapshot;
    std::int64_t snapshotStart = -1;
    double snapshotRate = 0.0;
};
const CapturedVoice& capturedVoice();

// An empty folder of its own under the temporary directory, removed afterwards.
struct TempFolder
{
    explicit TempFolder (const juce::String& name = "Vocal Doubles");
    ~TempFolder();
    // Every entry, hidden ones too, sorted.
    juce::StringArray names() const;

    juce::File parent, folder;
};

struct Wav
{
    bool ok = false;
    int bits = 0;
    int channels = 0;
    double sampleRate = 0.0;
    juce::int64 frames = 0;
    juce::AudioBuffer<float> audio;
};
Wav readWav (const juce::File& file);

// The parameters an export takes from the processor's defaults (two doubles).
virelune::Parameters defaultParameters();

// A job of the given audio into `folder`.
TakeExporter::Job jobFor (std::vector<float> audio, std::int64_t start, std::vector<std::int32_t> takes,
                          TakeExporter::Mode mode, const juce::File& folder);

// Starts the export and waits for its end; returns the final status ("NOT STARTED" or
// "NOT ENDED" when it did not start or end).
juce::String exportAndWait (TakeExporter& exporter, TakeExporter::Job job);

} // namespace testtakes
