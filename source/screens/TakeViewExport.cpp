#include "screens/TakeView.h"

// EXPORT: a menu of the three modes, then a folder chooser, then the export job,
// started on the exporter's thread. Both dialogs answer asynchronously, possibly after
// the window has closed; their callbacks go through menuChosen and folderChosen with a
// safe pointer to the screen.

int TakeView::markedCount (std::int32_t marks) noexcept
{
    int n = 0;
    for (int bit = 0; bit < numTakes; ++bit)
        n += (marks >> bit) & 1;
    return n;
}

std::vector<std::int32_t> TakeView::takesToExport (std::int32_t marks, int current)
{
    std::vector<std::int32_t> list;
    for (int t = 1; t <= numTakes; ++t)
        if ((marks >> (t - 1)) & 1)
            list.push_back (t);
    if (list.empty())
        list.push_back (juce::jlimit (1, numTakes, current));
    return list;
}

namespace
{
// A capture whose span is longer than a snapshot holds exports only its newest part:
// say so, with both lengths. Empty otherwise.
juce::String longSpanNote (const TakeCapture& capture, TakeView::Span span)
{
    if (! span.captured())
        return {};
    const auto length = span.last - span.first + 1;
    const auto limit = capture.snapshotLimit();
    if (limit <= 0 || length <= limit)
        return {};
    const double rate = capture.state().sampleRate.load();
    return "THE CAPTURE SPANS " + TakeView::clock (TakeView::secondsOf ((double) length, rate))
         + ": ONLY ITS LAST " + TakeView::clock (TakeView::secondsOf ((double) limit, rate)) + " ARE EXPORTED";
}
} // namespace

juce::PopupMenu TakeView::exportMenu() const
{
    const int n = markedCount (processor.markedTakes.load());
    const juce::String what = n >= 2 ? juce::String (n) + " marked takes"
                            : n == 1 ? juce::String ("1 marked take")
                                     : juce::String ("current take");
    juce::PopupMenu menu;
    menu.addSectionHeader ("EXPORT " + what.toUpperCase());
    if (const auto note = longSpanNote (processor.capture, capturedSpan()); note.isNotEmpty())
        menu.addSectionHeader (note);
    menu.addItem (1, "Mix of the doubles (one stereo file per take)");
    menu.addItem (2, "Each double separately (one file per double)");
    menu.addItem (3, "Mix + each double");
    return menu;
}

void TakeView::menuChosen (juce::Component::SafePointer<TakeView> view, int result)
{
    if (view == nullptr || result <= 0)
        return;
    view->startExport (result == 1 ? TakeExporter::Mode::mix
                       : result == 2 ? TakeExporter::Mode::eachDouble
                                     : TakeExporter::Mode::mixAndEach);
}

void TakeView::startExport (TakeExporter::Mode mode)
{
    exportMode = mode;
    if (chooseFolder)
        chooseFolder();
}

void TakeView::launchFolderChooser()
{
    // The screen owns the chooser: a new one replaces (and closes) the last, and the
    // screen's destruction closes it without a callback.
    chooser = std::make_unique<juce::FileChooser> ("Choose the folder for the exported takes",
                                                   juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                                   juce::String(), true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [safe = juce::Component::SafePointer<TakeView> (this)] (const juce::FileChooser& fc)
                          {
                              juce::File folder;
                              for (const auto& url : fc.getURLResults())
                                  if (url.getScheme() == "file")
                                  {
                                      folder = url.getLocalFile();
                                      break;
                                  }
                              folderChosen (safe, folder);
                          });
}

void TakeView::folderChosen (juce::Component::SafePointer<TakeView> view, const juce::File& folder)
{
    // Cancelled: the line keeps what it shows and nothing starts.
    if (view == nullptr || folder.getFullPathName().isEmpty())
        return;
    view->exportTo (folder);
}

void TakeView::exportTo (const juce::File& folder)
{
    auto& capture = processor.capture;
    if (exportRunning())
    {
        message = "AN EXPORT IS ALREADY RUNNING";
        showChange();
        return;
    }

    TakeExporter::Job job;
    const auto span = capturedSpan();
    const auto note = longSpanNote (capture, span);
    // The rate comes with the audio, both read under the capture's lock: a re-prepare
    // in between cannot pair the audio with another rate.
    if (! capture.snapshot (job.audio, job.startSample, job.sampleRate) || job.audio.empty())
    {
        // Something captured that cannot be copied is not "nothing captured".
        message = span.captured() ? "THE CAPTURE IS TOO LONG TO COPY: CLEAR, THEN CAPTURE AGAIN"
                                  : "NOTHING CAPTURED: ARM REC, PLAY THE SONG, THEN EXPORT";
    }
    else if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
    {
        message = "CANNOT USE THAT FOLDER";
    }
    else
    {
        // Read the settings now that the folder is known; the menu may have been open a while.
        job.params = processor.readParameters (false);
        job.mode = exportMode;
        job.folder = folder;
        job.takes = takesToExport (processor.markedTakes.load(), job.params.take);

        if (processor.exporter.start (std::move (job)))
        {
            message = {};
            exportNote = note;
        }
        else
        {
            message = "AN EXPORT IS ALREADY RUNNING";
        }
    }
    showChange();
}
