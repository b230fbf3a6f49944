#include "takes/TakeExporter.h"

// The export itself is not in yet: the thread ends at once.
TakeExporter::TakeExporter() : juce::Thread ("Virelune export") {}

TakeExporter::~TakeExporter()
{
    cancel();
    stopThread (5000);
}

void TakeExporter::run() { running.store (false); }

void TakeExporter::cancel() { cancelled.store (true); }

juce::String TakeExporter::getStatus() const
{
    const juce::ScopedLock sl (statusLock);
    return status;
}
