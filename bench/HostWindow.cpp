/*
 * Times the frames painted for an editor that it shows as a child but does not own. A frame opens
 * when a graphics context is requested through the look-and-feel and closes once the children have
 * painted; takeFrames hands over the totals and restarts them from zero.
 */
#include "HostWindow.h"

#include "support/CpuTime.h"

#include <algorithm>
#include <utility>

HostWindow::HostWindow (juce::Component& e) : editor (e)
{
    setOpaque (true);
    setLookAndFeel (&frameClock);
    addAndMakeVisible (editor);
    childBoundsChanged (&editor);
}

HostWindow::~HostWindow()
{
    removeChildComponent (&editor);
    // frameClock is a member and is destroyed before the Component base, which must not refer to
    // it by then.
    setLookAndFeel (nullptr);
}

HostWindow::Frames HostWindow::takeFrames()
{
    return std::exchange (frames, {});
}

void HostWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

std::unique_ptr<juce::LowLevelGraphicsContext> HostWindow::FrameStart::createGraphicsContext (const juce::Image& image, juce::Point<int> origin,
                                                                                              const juce::RectangleList<int>& clip)
{
    window.frameStart = testclock::threadSeconds();
    return juce::LookAndFeel_V4::createGraphicsContext (image, origin, clip);
}

void HostWindow::paintOverChildren (juce::Graphics&)
{
    // Negative means no frame is open, so nothing is counted.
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
}
