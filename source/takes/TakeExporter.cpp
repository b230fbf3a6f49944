#include "takes/TakeExporter.h"

#include "engine/SampleRates.h"

#include <algorithm>
#include <cmath>

TakeExporter::TakeExporter() : juce::Thread ("Virelune export") {}

TakeExporter::~TakeExporter()
{
    // The thread polls this before every block it renders or writes, so it ends well
    // within the wait and is never killed in the middle of a file.
    cancel.store (true);
    stopThread (stopWaitMs);
}

bool TakeExporter::start (Job&& newJob)
{
    if (running.load())
        return false;

    // The previous run has finished; its thread may still be on its way out.
    stopThread (stopWaitMs);

    // At a rate the plug-in does not serve the engine would pass the dry voice
    // through, and the file would carry that rate in its header: nothing is written.
    if (! virelune::servesSampleRate (newJob.sampleRate))
    {
        std::vector<float>().swap (newJob.audio);
        setStatus (rateRefusal (newJob.sampleRate));
        return true;
    }

    job = std::move (newJob);
    cancel.store (false);
    running.store (true);
    setStatus ("EXPORT STARTED");

    if (! startThread (juce::Thread::Priority::low))
    {
        // No thread, no export: say so rather than stay "running" for good.
        std::vector<float>().swap (job.audio);
        setStatus ("EXPORT CANCELLED");
        running.store (false);
    }
    return true;
}

juce::String TakeExporter::rateRefusal (double sampleRate)
{
    if (! std::isfinite (sampleRate))
        return "NOT EXPORTED: THE CAPTURE HAS NO SAMPLE RATE";
    const auto hertz = (juce::int64) std::round (std::clamp (sampleRate, -1.0e15, 1.0e15));
    return "NOT EXPORTED: " + juce::String (hertz) + " HZ IS OUTSIDE 8 TO 768 KHZ";
}

juce::String TakeExporter::getStatus() const
{
    const juce::ScopedLock sl (statusLock);
    return status;
}

void TakeExporter::setStatus (const juce::String& text)
{
    const juce::ScopedLock sl (statusLock);
    status = text;
}

void TakeExporter::run()
{
    const auto items = itemsFor (job);
    const auto total = (int) items.size();
    const auto leadIn = job.startSample <= leadInLimit (job.sampleRate) ? std::max<std::int64_t> (job.startSample, 0) : 0;

    int written = 0;
    juce::String failure;
    for (int i = 0; i < total && ! cancel.load() && failure.isEmpty(); ++i)
    {
        const auto& item = items[(std::size_t) i];
        setStatus ("EXPORTING TAKE " + juce::String (item.take).paddedLeft ('0', 2) + " ("
                   + juce::String (i + 1) + "/" + juce::String (total) + ")");

        juce::String fileName;
        const auto outcome = writeItem (item, leadIn, fileName);
        if (outcome == Outcome::written)
            ++written;
        else if (outcome == Outcome::failed)
            failure = "CANNOT WRITE " + fileName;
    }

    if (cancel.load())
        setStatus ("EXPORT CANCELLED");
    else if (failure.isNotEmpty())
        setStatus (failure);
    else
        setStatus ("EXPORTED " + juce::String (written) + (written >= 2 ? " FILES" : " FILE") + " TO "
                   + job.folder.getFileName().toUpperCase());

    std::vector<float>().swap (job.audio);
    running.store (false);
}
