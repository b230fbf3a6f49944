// What the open window costs the message thread while a song plays. The real editor
// opens in a window on the desktop, as a host shows it, while a sung line goes through
// the processor on an audio thread in real time; the window shows one screen tab, or
// COMPACT, for several seconds at FIT SCREEN and at 150 %. Needs a display with a
// window manager: bench/window-bench.sh runs it on a virtual one.
//
//   Time          wall time measured (after the window has settled)
//   CPU           the message thread's CPU time in it
//   cpu_percent   that CPU time per second of wall time, in % of one core
//   paints_per_s  frames the window painted per second
//   paint_ms      the message thread's mean CPU time per frame, in ms
//   slowest_ms    the same for the costliest frame
//
// --seconds=N measures each case for N seconds (5 by default).
#include "HostWindow.h"
#include "RealtimeVoice.h"

#include "editor/VireluneEditor.h"
#include "support/CpuTime.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace juce
{
// One step of the framework's message loop, waiting for the next message when none is
// pending: the loop a host's message thread runs.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
double measureSeconds = 5.0;
constexpr double settleSeconds = 1.5;

void runMessages (double seconds)
{
    bool done = false;
    juce::Timer::callAfterDelay (juce::roundToInt (seconds * 1000.0), [&done] { done = true; });
    while (! done)
        juce::dispatchNextMessageOnSystemQueue (false);
}

struct Shown
{
    const char* name;
    int tab;
    bool compact;
};

const Shown shownCases[] = { { "scope", ScreenTab::scope, false },
                             { "eq", ScreenTab::eq, false },
                             { "takes", ScreenTab::takes, false },
                             { "learn", ScreenTab::learn, false },
                             { "compact", ScreenTab::takes, true } };

struct Size
{
    const char* name;
    int sizeBoxId;
};

const Size sizes[] = { { "fit", 1 }, { "150", 6 } }; // the SIZE box's FIT SCREEN and 150%

// The processor playing, its window open on the desktop in the mode and size asked for,
// and settled: the first paints of a new window (the background rendered for its
// layout) are not what it costs while it stays open.
struct OpenWindow
{
    OpenWindow (const Shown& shown, const Size& size)
    {
        processor.setStateProperty ("gfxTab", shown.tab);
        processor.setStateProperty ("compact", shown.compact);
        editor.reset (dynamic_cast<VireluneEditor*> (processor.createEditorIfNeeded()));
        host = std::make_unique<HostWindow> (*editor);
        host->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        host->setVisible (true);
        runMessages (0.3);

        editor->sizeBox.setSelectedId (size.sizeBoxId);
        runMessages (settleSeconds);
    }

    ~OpenWindow()
    {
        host.reset();
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    VireluneProcessor processor;
    RealtimeVoice voice { processor };
    std::unique_ptr<VireluneEditor> editor;
    std::unique_ptr<HostWindow> host;
};

void openWindow (benchmark::State& state, const Shown& shown, const Size& size)
{
    OpenWindow window (shown, size);
    window.host->takeFrames();

    double wall = 0.0, cpu = 0.0;
    for (auto _ : state)
    {
        const double wallStart = juce::Time::getMillisecondCounterHiRes();
        const double cpuStart = testclock::threadSeconds();
        runMessages (measureSeconds);
        cpu = testclock::threadSeconds() - cpuStart;
        wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
        state.SetIterationTime (wall);
    }

    const auto frames = window.host->takeFrames();
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    state.counters["paints_per_s"] = frames.count / wall;
    state.counters["paint_ms"] = frames.count > 0 ? 1000.0 * frames.cpuSeconds / frames.count : 0.0;
    state.counters["slowest_ms"] = 1000.0 * frames.slowestSeconds;
    state.SetLabel (std::to_string (window.editor->getWidth()) + " x " + std::to_string (window.editor->getHeight())
                    + (window.voice.lateBlocks() > 0 ? ", audio late " + std::to_string (window.voice.lateBlocks()) : ""));
}

// --seconds=N, taken out of the arguments before the benchmark library reads them.
void readSeconds (int& argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp (argv[i], "--seconds=", 10) == 0)
            measureSeconds = std::max (0.5, std::atof (argv[i] + 10));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
}
} // namespace

int main (int argc, char** argv)
{
    readSeconds (argc, argv);
    const juce::ScopedJuceInitialiser_GUI framework;
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::fputs ("No display: run bench/window-bench.sh, which starts a virtual one with a window manager.\n", stderr);
        return 1;
    }

    // The window remembers its size per user: a folder of its own keeps the user's.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("virelune-bench", {}, false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    for (const auto& size : sizes)
        for (const auto& shown : shownCases)
            benchmark::RegisterBenchmark ((std::string ("window/") + size.name + "/" + shown.name).c_str(),
                                          [&shown, &size] (benchmark::State& state) { openWindow (state, shown, size); })
                ->Iterations (1)
                ->UseManualTime()
                ->Unit (benchmark::kMillisecond);

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    home.deleteRecursively();
    return 0;
}
