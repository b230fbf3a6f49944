/*
 * Drives a capture and an exporter from a test and turns what their threads do into values to
 * check. Voice goes in through feedPaced, and drain must follow before the stored audio is read,
 * since a push only queues a chunk. On the export side, jobFor fills a job, exportAndWait runs it
 * to its end, and readWav loads a file written into a TempFolder. The waits poll state shared with
 * those threads, so one that is stuck gives a failed result.
 */
#include "takes/TakesFixture.h"

#include "plugin_support/CapturePlayback.h"
#include "support/Signals.h"
#include "support/Waiting.h"

namespace testtakes
{

bool feedPaced (TakeCapture& capture, std::int64_t position, std::int64_t length,
                const std::function<float (std::int64_t)>& value, int chunk)
{
    std::vector<float> samples ((std::size_t) chunk);
    // A length of 1000 with chunks of 480 pushes 480, 480 and 40 samples. A length of 0 pushes
    // nothing and succeeds; chunk must be above 0, or done would never advance.
    for (std::int64_t done = 0; done < length; done += chunk)
    {
        const int n = (int) std::min<std::int64_t> (chunk, length - done);
        for (int k = 0; k < n; ++k)
            samples[(std::size_t) k] = value (position + done + k);
        // Checked before each push, because a queue that overflows leaves a gap in the stored
        // voice.
        if (! testwait::until ("room in the capture's queue", [&] { return capture.state().fifo.getFreeSpace() >= 1; }))
            return false;
        capture.push (position + done, samples.data(), n);
    }
    return true;
}

bool drain (const TakeCapture& capture)
{
    return testwait::until ("the capture to store every queued chunk", [&] { return capture.state().fifo.getNumReady() == 0; });
}

bool awaitExport (const TakeExporter& exporter)
{
    return testwait::until ("the export to end", [&] { return ! exporter.state().running.load(); });
}

namespace
{
CapturedVoice makeCapturedVoice()
{
    CapturedVoice result;
    testsignals::GlottalVoice voice;
    // A phrase of six notes, one a rest, sung over and over.
    voice.pitchHz = [] (double seconds)
    {
        constexpr double phrase[] = { 196.0, 220.0, 0.0, 247.0, 262.0, 220.0 };
        // Each note lasts 0.7 s, so at 5.0 s the index is 7 % 6 = 1, which is 220 Hz.
        return phrase[(std::size_t) (seconds / 0.7) % 6];
    };
    result.left = testsignals::glottalVoice (voice, CapturedVoice::length);
    result.right = result.left;
    for (auto& sample : result.right)
        sample *= 0.5f;

    testplugin::ProcessorRig rig (48000.0, 512, 2, 2);
    rig.playHead.timeInSamples = CapturedVoice::start;
    // If playing fails, the snapshot stays empty, with start -1 and rate 0.
    if (testplugin::captureVoice (rig, { result.left, result.right }, CapturedVoice::length))
        rig.processor->capture.snapshot (result.snapshot, result.snapshotStart, result.snapshotRate);
    return result;
}
} // namespace

const CapturedVoice& capturedVoice()
{
    static const CapturedVoice voice = makeCapturedVoice();
    return voice;
}

// The unique parent lets the folder itself keep exactly the name asked for.
TempFolder::TempFolder (const juce::String& name)
    : parent (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("virelune-takes", "")),
      folder (parent.getChildFile (name))
{
    folder.createDirectory();
}

TempFolder::~TempFolder()
{
    // A test may leave the folder read-only.
    folder.setReadOnly (false, true);
    parent.deleteRecursively();
}

juce::StringArray TempFolder::names() const
{
    juce::StringArray names;
    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (entry.getFileName());
    names.sort (false);
    return names;
}

Wav readWav (const juce::File& file)
{
    Wav wav;
    juce::WavAudioFormat format;
    // The reader takes over the released stream; true has it deleted if opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return wav;
    wav.bits = (int) reader->bitsPerSample;
    wav.channels = (int) reader->numChannels;
    wav.sampleRate = reader->sampleRate;
    wav.frames = reader->lengthInSamples;
    wav.audio.setSize (wav.channels, (int) wav.frames);
    wav.ok = reader->read (&wav.audio, 0, (int) wav.frames, 0, true, true);
    return wav;
}

virelune::Parameters defaultParameters()
{
    VireluneProcessor processor;
    return processor.readParameters (false);
}

TakeExporter::Job jobFor (std::vector<float> audio, std::int64_t start, std::vector<std::int32_t> takes,
                          TakeExporter::Mode mode, const juce::File& folder)
{
    TakeExporter::Job job;
    job.params = defaultParameters();
    // Fixed, so the audio passed in must be at 48 kHz.
    job.sampleRate = 48000.0;
    job.audio = std::move (audio);
    job.startSample = start;
    job.takes = std::move (takes);
    job.mode = mode;
    job.folder = folder;
    return job;
}

juce::String exportAndWait (TakeExporter& exporter, TakeExporter::Job job)
{
    if (! exporter.start (std::move (job)))
        return "NOT STARTED";
    if (! awaitExport (exporter))
        return "NOT ENDED";
    // Read only once running is false, so this is the final status.
    return exporter.getStatus();
}

} // namespace testtakes
