#include "takes/TakeExporter.h"

#include "engine/SampleRates.h"
#include "processor/WorkerStop.h"

#include <algorithm>
#include <cmath>

// The export thread. It holds the shared state through its own pointer, so that, let
// go when a wait for it ran out, it finishes with its job and status still there.
class TakeExporter::Worker final : public juce::Thread
{
public:
    explicit Worker (std::shared_ptr<Shared> state) : juce::Thread ("Virelune export"), shared (std::move (state)) {}

    void run() override { shared->exportJob(); }

private:
    const std::shared_ptr<Shared> shared;
};

TakeExporter::TakeExporter (int waitLimitMs) : shared (std::make_shared<Shared>()), waitMs (waitLimitMs) {}

TakeExporter::~TakeExporter()
{
    endThread();
}

void TakeExporter::endThread()
{
    // The thread polls this before every block it renders or writes, so it normally
    // ends well within the wait; one held up longer (a stalled disk) is let go rather
    // than killed in the middle of a file.
    shared->cancel.store (true);
    endWorker();
}

void TakeExporter::endWorker()
{
    if (worker != nullptr && ! workers::askToEndAndWait (*worker, waitMs))
        workers::letGo (worker);
}

bool TakeExporter::start (Job&& newJob)
{
    if (shared->running.load())
        return false;

    // The previous run has finished; its thread may still be on its way out, past the
    // last time it touches the shared state, so a thread let go here is harmless.
    shared->cancel.store (true);
    endWorker();

    // At a rate the plug-in does not serve the engine would pass the dry voice
    // through, and the file would carry that rate in its header: nothing is written.
    if (! virelune::servesSampleRate (newJob.sampleRate))
    {
        std::vector<float>().swap (newJob.audio);
        shared->setStatus (rateRefusal (newJob.sampleRate));
        return true;
    }

    shared->job = std::move (newJob);
    shared->cancel.store (false);
    shared->running.store (true);
    shared->setStatus ("EXPORT STARTED");

    if (worker == nullptr)
        worker = std::make_unique<Worker> (shared);
    if (! worker->startThread (juce::Thread::Priority::low))
    {
        // No thread, no export: say so rather than stay "running" for good.
        std::vector<float>().swap (shared->job.audio);
        shared->setStatus ("EXPORT CANCELLED");
        shared->running.store (false);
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
    const juce::ScopedLock sl (shared->statusLock);
    return shared->status;
}

void TakeExporter::Shared::setStatus (const juce::String& text)
{
    const juce::ScopedLock sl (statusLock);
    status = text;
}

void TakeExporter::Shared::exportJob()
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
