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
//
// tick/<size>/<screen> measures one tick of SCOPE or EQ alone, without the message loop:
// the song advances by a tick's worth of audio on the message thread (not measured),
// then the screen takes the new frames and the window paints what it repainted at once.
//   Time            the message thread's CPU time for the tick and the frame it asked for
//   frames_per_tick frames painted per tick (1 unless another part of the window repainted)
//   paint_ms        the mean frame's CPU time; slowest_ms, the costliest's
// These figures depend little on the machine's load; under callgrind
// (BENCH_WRAPPER="valgrind --tool=callgrind") they are counts of instructions.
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
template <typename Voice>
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
    Voice voice { processor };
    std::unique_ptr<VireluneEditor> editor;
    std::unique_ptr<HostWindow> host;
};

void openWindow (benchmark::State& state, const Shown& shown, const Size& size)
{
    OpenWindow<RealtimeVoice> window (shown, size);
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

void oneTick (benchmark::State& state, const Shown& shown, const Size& size)
{
    OpenWindow<SteppedVoice> window (shown, size);
    auto& editor = *window.editor;
    auto* peer = window.host->getPeer();
    const bool scope = shown.tab == ScreenTab::scope;
    // The benchmark ticks the screen itself: its own timer stops. (The C-style casts
    // reach the screens' private timer bases.)
    if (scope)
        ((juce::Timer&) editor.pitchView).stopTimer();
    else
        ((juce::Timer&) editor.eqView).stopTimer();
    const auto tick = [&editor, scope]
    {
        if (scope)
            editor.pitchView.timerCallback();
        else
            editor.eqView.timerCallback();
    };
    // The tick's CPU time, and that of the frame that paints what it repainted: at once,
    // or, when the display has not yet taken the window's last frame, as soon as it has.
    const auto tickAndPaint = [&]
    {
        const int frames = window.host->framesSoFar();
        const double painting = window.host->paintSecondsSoFar();
        const double start = testclock::threadSeconds();
        tick();
        const double ticking = testclock::threadSeconds() - start;
        peer->performAnyPendingRepaintsNow();
        const double deadline = juce::Time::getMillisecondCounterHiRes() + 1000.0;
        while (window.host->framesSoFar() == frames && juce::Time::getMillisecondCounterHiRes() < deadline)
            juce::dispatchNextMessageOnSystemQueue (false);
        return ticking + window.host->paintSecondsSoFar() - painting;
    };

    // Four seconds of song first: the screen is full, as it is after a while.
    for (int n = 0; n < 120; ++n)
    {
        window.voice.play (1.0 / 30.0);
        tickAndPaint();
    }
    window.host->takeFrames();

    for (auto _ : state)
    {
        window.voice.play (1.0 / 30.0);
        state.SetIterationTime (tickAndPaint());
    }
    const auto frames = window.host->takeFrames();
    state.counters["frames_per_tick"] = (double) frames.count / (double) state.iterations();
    state.counters["paint_ms"] = frames.count > 0 ? 1000.0 * frames.cpuSeconds / frames.count : 0.0;
    state.counters["slowest_ms"] = 1000.0 * frames.slowestSeconds;
    state.SetLabel (std::to_string (editor.getWidth()) + " x " + std::to_string (editor.getHeight()));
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
    for (const auto& size : sizes)
        for (const auto& shown : shownCases)
            if (shown.tab == ScreenTab::scope || shown.tab == ScreenTab::eq)
                benchmark::RegisterBenchmark ((std::string ("tick/") + size.name + "/" + shown.name).c_str(),
                                              [&shown, &size] (benchmark::State& state) { oneTick (state, shown, size); })
                    ->Iterations (300)
                    ->UseManualTime()
                    ->Unit (benchmark::kMicrosecond);

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    home.deleteRecursively();
    return 0;
}
