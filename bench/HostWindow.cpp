#include "HostWindow.h"

#include "support/CpuTime.h"

#include <algorithm>
#include <utility>

HostWindow::HostWindow (juce::Component& e) : editor (e)
{
    setOpaque (true);
    probe.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (probe);
    addAndMakeVisible (editor);
    childBoundsChanged (&editor);
}

HostWindow::~HostWindow()
{
    removeChildComponent (&editor);
}

HostWindow::Frames HostWindow::takeFrames()
{
    return std::exchange (frames, {});
}

void HostWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void HostWindow::FrameStart::paint (juce::Graphics&)
{
    window.frameStart = testclock::threadSeconds();
}

void HostWindow::paintOverChildren (juce::Graphics&)
{
    if (frameStart < 0.0)
        return;
    const double spent = testclock::threadSeconds() - frameStart;
    frameStart = -1.0;
    ++frames.count;
    frames.cpuSeconds += spent;
    frames.slowestSeconds = std::max (frames.slowestSeconds, spent);
}

void HostWindow::childBoundsChanged (juce::Component* child)
{
    if (child != &editor)
        return;
    setSize (editor.getWidth(), editor.getHeight());
    probe.setBounds (getLocalBounds());
}
