// The editor's costs on the message thread: the window's background, rendered once per
// layout and display density, and one refresh of the TAKES screen's twelve takes (eight
// a second while it shows). Run build/bench/virelune_editor_bench.
#include "editor/EditorLayout.h"
#include "editor/PanelPainting.h"
#include "screens/TakeView.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

namespace
{
void panelBackground (benchmark::State& state, editorlayout::Mode mode, float scale)
{
    const auto spec = editorlayout::compute (mode).spec;
    for (auto _ : state)
        benchmark::DoNotOptimize (panels::renderBackground (spec, scale));
}

BENCHMARK_CAPTURE (panelBackground, normal_x1, editorlayout::Mode {}, 1.0f)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (panelBackground, normal_x2, editorlayout::Mode {}, 2.0f)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (panelBackground, tweaking_x2, (editorlayout::Mode { false, true, true, true }), 2.0f)
    ->Unit (benchmark::kMillisecond);

void takesRecompute (benchmark::State& state)
{
    VireluneProcessor processor;
    TakeView view (processor);
    for (auto _ : state)
    {
        view.recompute();
        benchmark::DoNotOptimize (view.takes[0].meanTiming[0]);
    }
}
BENCHMARK (takesRecompute)->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
