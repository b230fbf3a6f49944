// The export of takes: which files, their names and contents, the status line, and
// that a failure or a cancel never leaves a file behind that looks complete.
#include "plugin_support/ForcedStopWatch.h"
#include "plugin_support/ParameterAccess.h"
#include "plugin_support/ProcessorFixture.h"
#include "processor/ParameterIds.h"
#include "support/Signals.h"
#include "support/Waiting.h"
#include "takes/TakesFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <limits>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
using Mode = TakeExporter::Mode;
using testtakes::TempFolder;

double rms (const float* x, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (double) x[i] * x[i];
    // The lower bound of 1 makes an empty range give 0 instead of dividing by zero.
    return std::sqrt (sum / std::max (n, 1));
}

// Runs over the length of a, so b must be at least as long, and a must not be empty.
double rmsDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel)
{
    double sum = 0.0;
    for (int i = 0; i < a.getNumSamples(); ++i)
    {
        const double d = a.getSample (channel, i) - b.getSample (channel, i);
        sum += d * d;
    }
    return std::sqrt (sum / a.getNumSamples());
}

// Exact equality, sample for sample and without a tolerance. The shapes are compared first because
// std::equal reads as many samples from b as a has.
bool sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (! std::equal (a.getReadPointer (c), a.getReadPointer (c) + a.getNumSamples(), b.getReadPointer (c)))
            return false;
    return true;
}

// What soxi reports of a file (one letter option), or empty when soxi is missing.
juce::String soxi (const char* option, const juce::File& file)
{
    juce::ChildProcess process;
    // Passing an array keeps a path with spaces, such as one through "Vocal Doubles", a single
    // argument.
    if (! process.start (juce::StringArray { "soxi", option, file.getFullPathName() }))
        return {};
    return process.readAllProcessOutput().trim();
}

// Watches an export's status line, holding the status lock between looks so the
// export thread waits there until each new line has been seen; records each line and
// the names of the finished files at that moment.
struct StatusWatch
{
    struct Seen
    {
        juce::String status;
        juce::StringArray files;
    };

    std::vector<Seen> run (TakeExporter& exporter, TakeExporter::Job job, const TempFolder& folder)
    {
        std::vector<Seen> seen;
        // Call this only with the status lock held. It adds an entry only when the line differs
        // from the last one recorded, so polling many times during one file still gives one entry.
        const auto look = [&]
        {
            const auto status = exporter.state().status;
            if (seen.empty() || seen.back().status != status)
            {
                juce::StringArray files;
                for (const auto& name : folder.names())
                    if (! name.startsWith ("."))
                        files.add (name);
                seen.push_back ({ status, files });
            }
        };

        // Taken before the start, so that the export thread cannot replace its first line before
        // look() has recorded it.
        exporter.state().statusLock.enter();
        exporter.start (std::move (job));
        look();
        // The third argument replaces until's plain sleep: it opens the lock for 200 microseconds
        // so that the export can set its next line, then takes it again and looks. The lock is
        // held whenever until tests its condition or returns, on success and on timeout alike,
        // which is what the single exit below relies on.
        const bool ended = testwait::until (
            "the export to end",
            [&] { return ! exporter.state().running.load(); },
            [&]
            {
                exporter.state().statusLock.exit();
                std::this_thread::sleep_for (std::chrono::microseconds (200));
                exporter.state().statusLock.enter();
                look();
            });
        // Catches a last line not yet recorded, for instance when the export had ended before the
        // first step ran. After a timeout, until has already recorded the failure and the list is
        // returned as it stands.
        if (ended)
            look();
        exporter.state().statusLock.exit();
        return seen;
    }
};

// In the order the export writes them: take by take, the mix before its doubles. The checks below
// index into this order.
const juce::StringArray sixFiles { "Virelune_take03_mix", "Virelune_take03_double1", "Virelune_take03_double2",
                                   "Virelune_take05_mix", "Virelune_take05_double1", "Virelune_take05_double2" };

TEST (TakeExport, TwoTakesMixAndEachDoubleAsSixWavFiles)
{
    const auto& voice = testtakes::capturedVoice();
    TempFolder folder ("Vocal Doubles");
    TakeExporter exporter;

    const auto job = testtakes::jobFor (voice.snapshot, voice.snapshotStart, { 3, 5 }, Mode::mixAndEach, folder.folder);
    // Two voices give three items per take, hence the six files; with one voice there would be a
    // single item per take.
    ASSERT_EQ (job.params.voices, 2);
    const auto seen = StatusWatch().run (exporter, job, folder);

    std::vector<juce::String> statuses;
    for (const auto& s : seen)
        statuses.push_back (s.status);
    // The counter runs on across the takes, so the first file of take 05 is the fourth of six.
    const std::vector<juce::String> expected {
        "EXPORT STARTED",           "EXPORTING TAKE 03 (1/6)", "EXPORTING TAKE 03 (2/6)", "EXPORTING TAKE 03 (3/6)",
        "EXPORTING TAKE 05 (4/6)", "EXPORTING TAKE 05 (5/6)", "EXPORTING TAKE 05 (6/6)", "EXPORTED 6 FILES TO VOCAL DOUBLES"
    };
    ASSERT_EQ (statuses, expected);

    // Files appear one by one, in the order of the items.
    for (int i = 1; i < 7; ++i)
    {
        juce::StringArray written;
        // Entry 0 is "EXPORT STARTED" and entry i announces file i, so i - 1 files are finished by
        // then. At i = 4, "EXPORTING TAKE 05 (4/6)", the three files of take 03 are there.
        for (int k = 0; k < i - 1; ++k)
            written.add (sixFiles[k] + ".wav");
        // The items begin with the mix, but in sorted order "double1" and "double2" come before
        // it, and the comparison is of joined text.
        written.sort (false);
        EXPECT_EQ (seen[(std::size_t) i].files.joinIntoString (" "), written.joinIntoString (" ")) << seen[(std::size_t) i].status;
    }

    std::vector<testtakes::Wav> files;
    for (const auto& base : sixFiles)
    {
        const auto file = folder.folder.getChildFile (base + ".wav");
        files.push_back (testtakes::readWav (file));
        const auto& wav = files.back();
        SCOPED_TRACE (base.toStdString());
        ASSERT_TRUE (wav.ok);
        EXPECT_EQ (wav.bits, 24);
        EXPECT_EQ (wav.channels, 2);
        EXPECT_EQ (wav.sampleRate, 48000.0);
        // The file starts at song position 0: 96000 frames of silence up to the start of the
        // capture, then the 960000 captured samples.
        ASSERT_EQ (wav.frames, 1056000);
        for (int c = 0; c < 2; ++c)
        {
            const float* x = wav.audio.getReadPointer (c);
            EXPECT_TRUE (std::all_of (x, x + 96000, [] (float v) { return v == 0.0f; })) << "lead-in of channel " << c;
            EXPECT_GT (rms (x + 96000, 960000), 0.002) << "the doubles of channel " << c;
        }

        // A second opinion on the header from a separate reader. Without soxi the text is empty
        // and these checks are skipped.
        if (const auto bits = soxi ("-b", file); bits.isNotEmpty())
        {
            EXPECT_EQ (bits, "24");
            EXPECT_EQ (soxi ("-c", file), "2");
            EXPECT_EQ (soxi ("-r", file), "48000");
            EXPECT_EQ (soxi ("-s", file), "1056000");
        }
    }

    // The two doubles differ, and so do the mixes of take 3 and take 5.
    for (int c = 0; c < 2; ++c)
    {
        // The differences are measured against the loudness of take 03's mix in the same channel,
        // so the threshold does not depend on the level of the voice. Files 0 to 2 are take 03's
        // mix and doubles; file 3 is take 05's mix.
        const double level = rms (files[0].audio.getReadPointer (c), 1056000);
        EXPECT_GT (rmsDifference (files[1].audio, files[2].audio, c), 0.3 * level);
        EXPECT_GT (rmsDifference (files[0].audio, files[3].audio, c), 0.3 * level) << "take 03 against take 05";
    }

    // Again into the same folder: the names get "_2", the audio is the same.
    EXPECT_EQ (testtakes::exportAndWait (exporter, job), "EXPORTED 6 FILES TO VOCAL DOUBLES");
    // Six files from each run. The listing includes names that start with a dot, so a leftover
    // temporary file would raise the count.
    EXPECT_EQ (folder.names().size(), 12);
    for (int i = 0; i < 6; ++i)
    {
        const auto again = testtakes::readWav (folder.folder.getChildFile (sixFiles[i] + "_2.wav"));
        ASSERT_TRUE (again.ok) << sixFiles[i];
        // Bit for bit: rendering the same job twice must give the same samples.
        EXPECT_TRUE (sameAudio (again.audio, files[(std::size_t) i].audio)) << sixFiles[i];
    }
    EXPECT_TRUE (exporter.state().job.audio.empty() && exporter.state().job.audio.capacity() == 0) << "the capture copy is freed";
}

// The live plug-in and the export give a take the same drift at the same song
// positions: the processor, fed the captured voice from the same position, plays
// what the file holds.
TEST (TakeExport, AFileIsTheLiveDoubleAtTheSameSongPositions)
{
    const auto& voice = testtakes::capturedVoice();
    testplugin::ProcessorRig rig (48000.0, 512);
    // An exported mix holds the doubles without the lead, so the live output has to leave the lead
    // out as well to be comparable.
    rig.set (virelune::ids::lead, 0.0f);
    rig.set (virelune::ids::take, 3.0f);
    rig.set (virelune::ids::mic1, 2.0f);
    rig.set (virelune::ids::drive, 30.0f);
    // The drift follows the song position, so the live run has to start where the capture did.
    rig.playHead.timeInSamples = voice.snapshotStart;

    TempFolder folder;
    auto job = testtakes::jobFor (voice.snapshot, voice.snapshotStart, { 3 }, Mode::mix, folder.folder);
    // Replaces the parameters jobFor filled in, so that the file is rendered with the settings
    // made on the rig above.
    job.params = rig.processor->readParameters (false);
    TakeExporter exporter;
    ASSERT_EQ (testtakes::exportAndWait (exporter, job), "EXPORTED 1 FILE TO VOCAL DOUBLES");
    const auto wav = testtakes::readWav (folder.folder.getChildFile ("Virelune_take03_mix.wav"));
    ASSERT_TRUE (wav.ok);

    const int latency = rig.processor->getLatencySamples();
    std::vector<float> input (voice.snapshot);
    // The added silence pushes the end of the voice out through the latency. The further 512
    // samples make up for the loop running whole blocks only, which can leave out up to 511
    // samples at the end.
    input.resize (input.size() + (std::size_t) latency + 512, 0.0f);
    double worst = 0.0;
    for (int offset = 0; offset + 512 <= (int) input.size(); offset += 512)
    {
        const auto out = rig.process (input.data() + offset, 512);
        for (int k = 0; k < 512; ++k)
        {
            // The live output comes late by the latency, so this is the voice sample that output
            // sample k belongs to. With a latency of 100, output sample 100 is voice sample 0,
            // which the file holds at frame 96000, after its lead-in. Output before the voice
            // begins or after it ends is skipped.
            const int index = offset + k - latency;
            if (index < 0 || index >= (int) voice.snapshot.size())
                continue;
            for (int c = 0; c < 2; ++c)
                worst = std::max (worst, (double) std::abs (out.getSample (c, k) - wav.audio.getSample (c, index + 96000)));
        }
    }
    // One step of 24 bits, and the rounding of the writer.
    EXPECT_LT (worst, 2.0 / 8388608.0);
}

TEST (TakeExport, ItemsPerTakeAndMode)
{
    struct Case
    {
        int voices;
        Mode mode;
        std::vector<std::pair<int, const char*>> items;
    };
    // With a single voice the mix and the double would be the same audio, so "mix and each" then
    // yields only "double1" for a take, just as "each double" does.
    const Case cases[] = {
        { 2, Mode::mix, { { 4, "mix" }, { 9, "mix" } } },
        { 2, Mode::eachDouble, { { 4, "double1" }, { 4, "double2" }, { 9, "double1" }, { 9, "double2" } } },
        { 2, Mode::mixAndEach, { { 4, "mix" }, { 4, "double1" }, { 4, "double2" }, { 9, "mix" }, { 9, "double1" }, { 9, "double2" } } },
        { 1, Mode::mixAndEach, { { 4, "double1" }, { 9, "double1" } } },
        { 1, Mode::eachDouble, { { 4, "double1" }, { 9, "double1" } } },
    };
    for (const auto& c : cases)
    {
        TakeExporter::Job job;
        job.params.voices = c.voices;
        job.mode = c.mode;
        job.takes = { 4, 9 };
        const auto items = TakeExporter::itemsFor (job);
        ASSERT_EQ (items.size(), c.items.size());
        for (std::size_t i = 0; i < items.size(); ++i)
        {
            EXPECT_EQ (items[i].take, c.items[i].first);
            EXPECT_EQ (items[i].name, c.items[i].second);
            // With one voice the item is named "double1" yet keeps the mask for all voices; the
            // masks for single doubles are expected only when there are two.
            const auto mask = items[i].name == "mix" || c.voices == 1 ? virelune::voiceMaskAll
                            : items[i].name == "double1"              ? virelune::voiceMaskDouble1
                                                                      : virelune::voiceMaskDouble2;
            EXPECT_EQ (items[i].voiceMask, mask);
        }
    }

    // The mix, mono check and bypass are set to values a rendered file must not inherit, while the
    // drive is a sound setting that has to come through unchanged.
    virelune::Parameters p;
    p.mix = 0.2f;
    p.monocheck = true;
    p.bypass = true;
    p.drive = 0.4f;
    const auto rendered = TakeExporter::parametersFor (p, { 7, virelune::voiceMaskDouble2, "double2" });
    EXPECT_EQ (rendered.take, 7);
    EXPECT_EQ (rendered.voiceMask, virelune::voiceMaskDouble2);
    EXPECT_FALSE (rendered.lead || rendered.bypass || rendered.monocheck);
    EXPECT_EQ (rendered.mix, 1.0f);
    EXPECT_EQ (rendered.drive, 0.4f);
}

TEST (TakeExport, LeadInUpToTenMinutesElseTheStartInTheName)
{
    // The limit is 600 s, 28800000 samples at 48 kHz, and a start exactly on it still gets the
    // lead-in. Past it the name carries whole minutes and seconds: 3725 s is 62m05s, with no hours
    // split off. Fractions are cut, not rounded: 665 * 44100 + 44099 is one sample short of 666 s
    // and still reads 11m05s.
    const struct
    {
        std::int64_t start;
        double rate;
        const char* name;
    } cases[] = {
        { 28800000, 48000.0, "Virelune_take01_mix" },
        { 28800001, 48000.0, "Virelune_take01_mix_from-10m00s" },
        { 3725LL * 48000, 48000.0, "Virelune_take01_mix_from-62m05s" },
        { 665LL * 44100 + 44099, 44100.0, "Virelune_take01_mix_from-11m05s" },
        { 0, 48000.0, "Virelune_take01_mix" },
        // Past 2^31 seconds the 32 bits the seconds once had would wrap.
        { 3000000000LL * 48000, 48000.0, "Virelune_take01_mix_from-50000000m00s" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (TakeExporter::baseNameFor (1, "mix", c.start, c.rate), c.name) << c.start;
    EXPECT_EQ (TakeExporter::baseNameFor (12, "double1", 665LL * 48000, 48000.0), "Virelune_take12_double1_from-11m05s");
    EXPECT_EQ (TakeExporter::leadInLimit (48000.0), 28800000);

    // One sample past the limit: no lead-in, the start in the name; one file is
    // "1 FILE"; names already taken are passed over.
    TempFolder folder ("Late Takes");
    // The plain name, "_2" and "_3" are all taken, so the export has to arrive at "_4".
    for (const auto* taken : { "Virelune_take01_double1_from-10m00s.wav", "Virelune_take01_double1_from-10m00s_2.wav",
                               "Virelune_take01_double1_from-10m00s_3.wav" })
        ASSERT_TRUE (folder.folder.getChildFile (taken).replaceWithText ("keep"));
    auto job = testtakes::jobFor (std::vector<float> (4800, 0.1f), 28800001, { 1 }, Mode::mixAndEach, folder.folder);
    // One voice turns "mix and each" into the single item "double1", which is why the taken names
    // above are those of the double.
    job.params.voices = 1;
    TakeExporter exporter;
    EXPECT_EQ (testtakes::exportAndWait (exporter, job), "EXPORTED 1 FILE TO LATE TAKES");
    const auto wav = testtakes::readWav (folder.folder.getChildFile ("Virelune_take01_double1_from-10m00s_4.wav"));
    ASSERT_TRUE (wav.ok);
    // Exactly the length of the audio handed in, so no silence was put in front.
    EXPECT_EQ (wav.frames, 4800);
    // Passing over a taken name also means that the file holding it keeps its contents.
    EXPECT_EQ (folder.folder.getChildFile ("Virelune_take01_double1_from-10m00s.wav").loadFileAsString(), "keep");
}

// Runs an export in a child process set up by `setup`, so that limits and identities
// stay there; returns its final status.
juce::String exportInChild (const TakeExporter::Job& job, const std::function<void()>& setup)
{
    int pipeEnds[2];
    if (::pipe (pipeEnds) != 0)
        return "NO PIPE";
    // Only the calling thread exists in the child after a fork, so the exporter, which runs a
    // thread of its own, is created there and not before.
    const auto child = ::fork();
    if (child == 0)
    {
        ::close (pipeEnds[0]);
        // Runs before the exporter exists, so the whole export is under the limits or identity set
        // here. A setup that exits the child leaves the pipe empty, and the caller's comparison of
        // the status then fails.
        setup();
        juce::String status;
        {
            // The inner scope destroys the exporter before the child leaves, because _exit runs no
            // destructors. _exit itself keeps the child from running the exit handlers and
            // flushing the output buffers it inherited from the test program.
            TakeExporter exporter;
            status = testtakes::exportAndWait (exporter, job);
        }
        const auto text = status.toStdString();
        [[maybe_unused]] const auto written = ::write (pipeEnds[1], text.data(), text.size());
        ::_exit (0);
    }
    ::close (pipeEnds[1]);
    // The parent's copy of the write end has to be closed by now: read reports the end of the data
    // only once no process holds that end open.
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read (pipeEnds[0], buffer, sizeof (buffer))) > 0;)
        text.append (buffer, (std::size_t) n);
    ::close (pipeEnds[0]);
    // Collects the child so that it does not stay behind as a zombie. Its exit code is not looked
    // at; the returned text is the result.
    int result = 0;
    ::waitpid (child, &result, 0);
    return juce::String (text);
}

// Whatever goes wrong, the status says so, and the folder holds no partial file and
// no temporary one.
TEST (TakeExport, FailuresSayCannotWriteAndLeaveNoFile)
{
    const auto audio = testsignals::sine (220.0, 48000.0, 48000, 0.3f);
    // The size is measured with an export that succeeds, so the file-size case can set its limit
    // from the real file instead of assuming a header length.
    std::int64_t fileSize = 0;
    {
        TempFolder reference;
        TakeExporter exporter;
        ASSERT_EQ (testtakes::exportAndWait (exporter, testtakes::jobFor (audio, 0, { 1 }, Mode::mix, reference.folder)),
                   "EXPORTED 1 FILE TO VOCAL DOUBLES");
        fileSize = reference.folder.getChildFile ("Virelune_take01_mix.wav").getSize();
        // Two channels of three bytes are 6 bytes a frame, so 48000 frames take 288000 bytes
        // before any header.
        ASSERT_GT (fileSize, 48000 * 6);
    }

    const struct
    {
        const char* label;
        std::function<void (const juce::File&)> prepare; // in the test
        std::function<void()> inChild;                   // in the exporting process, when set
        juce::StringArray left;                          // what the folder then holds
    } cases[] = {
        { "a directory named like the file", [] (const juce::File& f) { f.getChildFile ("Virelune_take01_mix.wav").createDirectory(); },
          nullptr, { "Virelune_take01_mix.wav" } },
        { "a read-only folder", [] (const juce::File& f) { f.setReadOnly (true); },
          []
          {
              // Root writes anywhere: drop to an unprivileged user first.
              if (::geteuid() == 0 && (::setgid (65534) != 0 || ::setuid (65534) != 0))
                  ::_exit (1);
          },
          {} },
        { "a file-size limit one byte below the file", [] (const juce::File&) {},
          [fileSize]
          {
              // By default this signal ends the process that exceeds the limit. Ignored, it lets
              // the write fail with an error that the exporter can report.
              std::signal (SIGXFSZ, SIG_IGN);
              // One byte short means that nearly the whole file can be written before the failure,
              // the case in which a partial file could most easily pass for a finished one.
              const rlimit limit { (rlim_t) fileSize - 1, (rlim_t) fileSize - 1 };
              ::setrlimit (RLIMIT_FSIZE, &limit);
          },
          {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TempFolder folder;
        c.prepare (folder.folder);
        // Two takes, though the status names the first: the export stops at the first failure, and
        // a file of take 02 would show up in the listing.
        const auto job = testtakes::jobFor (audio, 0, { 1, 2 }, Mode::mix, folder.folder);
        if (c.inChild)
        {
            EXPECT_EQ (exportInChild (job, c.inChild), "CANNOT WRITE Virelune_take01_mix.wav");
        }
        else
        {
            TakeExporter exporter;
            // An ordinary file of that name would make the export move on to "_2"; a directory in
            // its place is reported as a failure and stays where it is.
            EXPECT_EQ (testtakes::exportAndWait (exporter, job), "CANNOT WRITE Virelune_take01_mix.wav");
        }
        // Undoes the read-only case, since nothing can be deleted from a folder that has no write
        // permission.
        folder.folder.setReadOnly (false);
        EXPECT_EQ (folder.names().joinIntoString (" "), c.left.joinIntoString (" "));
    }
}

// A job at a rate the plug-in does not serve would be the dry voice passed through the
// engine, in a file whose header names that rate: nothing is written, and the status
// says why. The rates just inside the range still export.
TEST (TakeExport, ARateThePlugInDoesNotServeIsRefused)
{
    const auto audio = testsignals::sine (220.0, 48000.0, 4800, 0.3f);
    // Finite rates outside the range are named in the status, zero and negative ones included. NaN
    // and infinity have no number to show and get their own line. Both ends of the range, 8000 and
    // 768000, are accepted.
    const struct
    {
        double rate;
        const char* status;
    } cases[] = {
        { 0.0, "NOT EXPORTED: 0 HZ IS OUTSIDE 8 TO 768 KHZ" },
        { 7999.0, "NOT EXPORTED: 7999 HZ IS OUTSIDE 8 TO 768 KHZ" },
        { 768001.0, "NOT EXPORTED: 768001 HZ IS OUTSIDE 8 TO 768 KHZ" },
        { -48000.0, "NOT EXPORTED: -48000 HZ IS OUTSIDE 8 TO 768 KHZ" },
        { std::numeric_limits<double>::quiet_NaN(), "NOT EXPORTED: THE CAPTURE HAS NO SAMPLE RATE" },
        { std::numeric_limits<double>::infinity(), "NOT EXPORTED: THE CAPTURE HAS NO SAMPLE RATE" },
        { 8000.0, "EXPORTED 1 FILE TO VOCAL DOUBLES" },
        { 768000.0, "EXPORTED 1 FILE TO VOCAL DOUBLES" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz");
        TempFolder folder;
        TakeExporter exporter;
        auto job = testtakes::jobFor (audio, 0, { 1 }, Mode::mix, folder.folder);
        job.sampleRate = c.rate;
        EXPECT_EQ (testtakes::exportAndWait (exporter, std::move (job)), c.status);
        const bool written = juce::String (c.status).startsWith ("EXPORTED");
        // A refused job must leave the folder empty, without even a temporary file.
        EXPECT_EQ (folder.names().size(), written ? 1 : 0) << folder.names().joinIntoString (" ");
        if (written)
        {
            EXPECT_EQ (testtakes::readWav (folder.folder.getChildFile ("Virelune_take01_mix.wav")).sampleRate, c.rate);
        }
    }
}

// Two plug-in instances export the same take into one folder at the same time.
TEST (TakeExport, TwoExportsOfOneTakeIntoOneFolderWriteTwoFiles)
{
    const auto audio = testsignals::sine (220.0, 48000.0, 4 * 48000, 0.3f);
    TempFolder folder;
    const auto job = testtakes::jobFor (audio, 0, { 1 }, Mode::mix, folder.folder);
    TakeExporter first, second;
    // Each exporter gets its own copy of the job, and the second starts before the first is waited
    // for, so that the two can compete for the same name.
    ASSERT_TRUE (first.start (TakeExporter::Job (job)));
    ASSERT_TRUE (second.start (TakeExporter::Job (job)));
    ASSERT_TRUE (testtakes::awaitExport (first));
    ASSERT_TRUE (testtakes::awaitExport (second));

    EXPECT_EQ (first.getStatus(), "EXPORTED 1 FILE TO VOCAL DOUBLES");
    EXPECT_EQ (second.getStatus(), "EXPORTED 1 FILE TO VOCAL DOUBLES");
    // Which exporter got which name is left open; the test asks only that both names exist and,
    // below, that both files hold the same audio.
    ASSERT_EQ (folder.names().joinIntoString (" "), "Virelune_take01_mix.wav Virelune_take01_mix_2.wav");
    const auto a = testtakes::readWav (folder.folder.getChildFile ("Virelune_take01_mix.wav"));
    const auto b = testtakes::readWav (folder.folder.getChildFile ("Virelune_take01_mix_2.wav"));
    ASSERT_TRUE (a.ok && b.ok);
    EXPECT_EQ (a.frames, 4 * 48000);
    EXPECT_TRUE (sameAudio (a.audio, b.audio));
}

// Waits until the export has a file under way.
bool awaitTemporaryFile (const TempFolder& folder)
{
    // A name that starts with a dot is the temporary file of an export in progress. If none
    // appears within the tests' patience this returns false, with the failure already recorded.
    return testwait::until ("the export to start a file", [&]
    {
        for (const auto& name : folder.names())
            if (name.startsWith ("."))
                return true;
        return false;
    });
}

TEST (TakeExport, CancelInTheMiddleOfAFileLeavesNothing)
{
    // Two minutes of audio for each of two takes keep the export busy well after its first
    // temporary file appears, so the cancel lands while that file is being written.
    const auto audio = testsignals::sine (220.0, 48000.0, 120 * 48000, 0.3f);
    {
        SCOPED_TRACE ("the exporter's own cancel");
        TempFolder folder;
        TakeExporter exporter;
        ASSERT_TRUE (exporter.start (testtakes::jobFor (audio, 0, { 1, 2 }, Mode::mix, folder.folder)));
        EXPECT_FALSE (exporter.start (testtakes::jobFor (audio, 0, { 3 }, Mode::mix, folder.folder))) << "one export at a time";
        ASSERT_TRUE (awaitTemporaryFile (folder));
        // Raised only once a file is under way; an earlier cancel could end the export before
        // there was anything to clean up.
        exporter.state().cancel.store (true);
        ASSERT_TRUE (testtakes::awaitExport (exporter));
        EXPECT_EQ (exporter.getStatus(), "EXPORT CANCELLED");
        // Neither the file under way nor one of the second take may remain, and the listing would
        // show temporary names too.
        EXPECT_EQ (folder.names().joinIntoString (" "), "");
    }
    {
        SCOPED_TRACE ("the processor destroyed");
        TempFolder folder;
        auto processor = std::make_unique<VireluneProcessor>();
        ASSERT_TRUE (processor->exporter.start (testtakes::jobFor (audio, 0, { 1, 2 }, Mode::mix, folder.folder)));
        ASSERT_TRUE (awaitTemporaryFile (folder));
        // Has to exist before the processor is destroyed, because it counts the threads killed
        // while it watches. A killed export thread could not have removed its temporary file.
        testplugin::ForcedStopWatch forcedStops;
        processor.reset();
        EXPECT_EQ (forcedStops.killed(), 0) << "the export did not answer its cancel flag";
        // The destructor has returned by now, so the export must already have stopped and removed
        // its file; there is no further wait here.
        EXPECT_EQ (folder.names().joinIntoString (" "), "");
    }
}

} // namespace
